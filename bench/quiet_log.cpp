// Linked into every benchmark: they print their results only. The log still keeps every line.
#include "engine/log.h"

namespace {
const bool quiet = (engine::Log::instance().setEcho(false), true);
}  // namespace
