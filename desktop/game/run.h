// The two ways the desktop game runs: headless (fixed clock) and in an SDL window.
#pragma once
#include <optional>

#include "options.h"
#include "script.h"

namespace desktop {

// The --screenshot/--dump-tree work at the end of a run; false when the screenshot failed.
bool finishRun(harness::Game& game, const Options& options);
int runHeadless(harness::Options harnessOptions, const std::optional<harness::Script>& script, const Options& options);
int runWindow(harness::Options harnessOptions, const std::optional<harness::Script>& script, const Options& options);

}  // namespace desktop
