// The two ways the desktop game runs: headless (fixed clock) and in an SDL window.
#pragma once
#include <iostream>
#include <optional>
#include <string>

#include "options.h"
#include "script.h"

namespace desktop {

// Flushed: a console redirected to a file or a pipe would otherwise show it only at exit.
inline void sayScreenshotWritten(const std::string& path) {
    std::cout << "screenshot written to " << path << std::endl;
}

// The --screenshot/--dump-tree work at the end of a run; false when the screenshot failed.
bool finishRun(harness::Game& game, const Options& options);
int runHeadless(harness::Options harnessOptions, const std::optional<harness::Script>& script, const Options& options);
int runWindow(harness::Options harnessOptions, const std::optional<harness::Script>& script, const Options& options);

}  // namespace desktop
