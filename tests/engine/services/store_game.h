// The real game program, started headless on a data folder with a script, as the store's tests
// across processes need it.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>

namespace testing_support {

struct Running {
    pid_t pid = -1;
    int out = -1;      // the game's standard output (and its error output, when asked for)
    std::string said;  // what it printed so far
};

struct GameOptions {
    std::string promotion = "http://127.0.0.1:9";  // a closed port: no network
    bool asOrdinaryUser = false;
    bool withErrors = false;  // the log's lines (standard error) come with the output
};

Running startGame(const std::string& folder, const std::string& script, const GameOptions& options = {});
// Reads what the game prints until `text` shows up, the game ends or `timeout` passes.
void readUntil(Running& game, const std::string& text, std::chrono::milliseconds timeout);
// Waits for the game's end and reads the rest of what it printed; its exit status.
int finish(Running& game);

}  // namespace testing_support
