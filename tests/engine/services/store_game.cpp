/*
 * Runs the game as a child process with its output on a pipe, reads that pipe under a time limit
 * and collects the exit status. startGame returns the process id and the pipe's read end,
 * readUntil adds what arrives to `said`, and finish drains the pipe, closes it and reaps the
 * child. A started game needs its finish call, or the descriptor stays open and the ended child
 * remains a zombie.
 */
#include "store_game.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "store_ordinary_user.h"

namespace testing_support {

namespace {

// This process's environment (sanitizer options among it) with the game's own settings: no
// display, no sound device, and the folder as home so that nothing outside it is touched.
std::vector<std::string> gameEnvironment(const std::string& folder) {
    std::vector<std::string> env{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + folder};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("SDL_", 0) != 0 && entry.rfind("HOME=", 0) != 0) env.push_back(entry);
    }
    return env;
}

// The pointers lead into `texts`, which must stay alive and unchanged while they are used; execve
// needs the closing null.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

Running startGame(const std::string& folder, const std::string& script, const GameOptions& options) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::vector<std::string> args{GAME_BINARY, "--headless", "--data", folder, "--promotion", options.promotion,
                                  "--script", script};
    std::vector<std::string> env = gameEnvironment(folder);
    // Built before the fork, since allocating memory in the child is not async-signal-safe.
    const std::vector<char*> argv = pointersTo(args), envp = pointersTo(env);
    const pid_t pid = fork();
    if (pid == 0) {  // only async-signal-safe calls until the exec
        dup2(fds[1], 1);
        if (options.withErrors) {
            dup2(fds[1], 2);
        } else {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
        }
        close(fds[0]);
        if (options.asOrdinaryUser) becomeOrdinaryUser();
        execve(GAME_BINARY, argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held this write end, reading would never reach end of file.
    close(fds[1]);
    return {pid, fds[0], ""};
}

void readUntil(Running& game, const std::string& text, std::chrono::milliseconds timeout) {
    // One deadline covers all reads, so each poll waits only for the time left.
    const auto end = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    while (game.said.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd p{game.out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
        const ssize_t n = read(game.out, buffer, sizeof buffer);
        if (n <= 0) return;
        game.said.append(buffer, static_cast<size_t>(n));
    }
}

int finish(Running& game) {
    // Draining comes before waitpid because a game blocked on a full pipe could not exit.
    readUntil(game, "\x01never printed", std::chrono::seconds(60));
    close(game.out);
    int status = 0;
    waitpid(game.pid, &status, 0);
    // This is the raw wait status, to be read with WIFEXITED and WEXITSTATUS.
    return status;
}

}  // namespace testing_support
