// Packaged assets: the files the game names from its asset folders (scene files, pictures, sprite
// sheets and their frames, particle files, fonts, sounds), found through the search path. What a
// missing one does is decided here alone: a strict run (tests, scripts) stops naming it; a
// lenient one (a player's) says so once at warn and plays on with the stand-in the loader gives.
// Files in the writable folder (downloads) are not packaged assets and keep their own reports.
#pragma once
#include <string>

#include "file_info.h"

namespace engine::core {

// The reason given for a packaged asset the search path does not find.
inline constexpr const char* kNotInSearchPath = "is not found in the search path";

// False for a file in the writable folder: a download, which may be missing or damaged as any
// download may.
bool isPackaged(const std::string& name);

// The file as loading resolves it; a name the search path does not find is reported (below) and
// gives an empty path.
ResolvedFile findPackaged(const char* kind, const std::string& name);

// `kind "name" why` as an error line thrown in strict mode (the runner turns it into a failed run
// and a non-zero exit); in lenient mode a warn line, once per name until the process is reset.
void reportMissingAsset(const char* kind, const std::string& name, const char* why = kNotInSearchPath);

}  // namespace engine::core
