// Where asset files are and what their pictures measure, remembered across texture purges.
// Levels purge every cached texture on entry and then ask for the same pictures again: resolving
// each name through the search folders and re-reading each picture's header cost more than the
// rest of building the level. Main thread only, like the texture cache.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace engine::core {

// What a file looked like when it was last read: a changed size or time means it was replaced.
struct FileStamp {
    uintmax_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// A stamp taken when the file's content was read. A file rewritten within one tick of the file
// system's clock and at the same size keeps both, so the stamp vouches for the content only once
// the file was older than that when it was read; a younger file is read again each time.
struct ReadStamp {
    FileStamp stamp;
    int64_t readAtNs = 0;
    static ReadStamp takenNow(const FileStamp& stamp);
    bool vouchesFor(const FileStamp& current) const;
};

// The regular file's stamp; nothing when there is no regular file at `path`.
std::optional<FileStamp> stampOf(const std::string& path);

struct ResolvedFile {
    std::string path;  // "" when the name is found nowhere
    FileStamp stamp;
};

// The same answer as FileUtils::fullPathForFilename, plus the file's stamp. A name found before
// is checked with one look at its file instead of a walk over the search folders; changing the
// resource root or the search folders forgets every remembered place.
ResolvedFile resolveFile(const std::string& name);

struct PictureSize {
    int width = 0, height = 0;  // 0 x 0: not a readable picture
};

// The picture's size from its header, read once per version of the file.
PictureSize pictureSize(const ResolvedFile& file);

void forgetFileInfo();

}  // namespace engine::core
