// A game script of arbitrary bytes through the script reader: no crash, and a script it accepts
// lists only commands with a line number inside the text, no more than a script may hold.
// Includes are looked up in a scratch folder that holds one small script to include.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "script.h"

namespace {

// Never destroyed, so the removal at exit can still name it.
const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path* folder = [] {
        auto* path = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                               ("fuzz_script_" + std::to_string(getpid())));
        std::filesystem::create_directories(*path);
        std::ofstream(*path / "inner.script") << "wait 1\ntap 480,320\nexpect scene MainMenu\n";
        std::atexit([] { std::filesystem::remove_all(scratchFolder()); });
        return path;
    }();
    return *folder;
}

// Found with find rather than a loop of our own: this file's compares are traced for the fuzzer.
int lineCount(const std::string& text) {
    int lines = 1;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) ++lines;
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int lines = lineCount(text);
    try {
        const harness::Script script = harness::Script::parse(text, scratchFolder().string());
        if (script.commands().size() > harness::kMostScriptCommands) std::abort();
        for (const harness::Command& command : script.commands())
            if (command.line < 1 || command.line > lines || command.verb.empty()) std::abort();
    } catch (const harness::ScriptError& error) {
        if (error.line < 0 || error.line > lines) std::abort();
    }
    return 0;
}
