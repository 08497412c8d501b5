/*
 * Runs a test's check under an unprivileged identity in a forked child, so that the test process
 * keeps its own, and brings the child's report back through a pipe. Without root, files and
 * identity stay as they are.
 */
#include "store_ordinary_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace testing_support {

namespace {

constexpr uid_t kNobody = 65534;

bool isRoot() { return geteuid() == 0; }

}  // namespace

void giveToOrdinaryUser(const std::string& path) {
    if (!isRoot()) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    if (chown(path.c_str(), kNobody, kNobody) != 0) return;
    if (!fs::is_directory(path, ec)) return;
    for (const auto& entry : fs::recursive_directory_iterator(path, ec))
        if (chown(entry.path().c_str(), kNobody, kNobody) != 0) return;
}

void becomeOrdinaryUser() {
    if (!isRoot()) return;
    // Groups and gid go first: after setuid the process may no longer change them.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(120);
}

std::string runAsOrdinaryUser(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        close(fds[0]);
        becomeOrdinaryUser();
        const std::string report = body();
        const ssize_t written = write(fds[1], report.data(), report.size());
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 3);
    }
    // While this end stays open, the loop below never sees end of file.
    close(fds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting only after the pipe is drained keeps a long report from blocking both processes.
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        report += " (the child ended with status " + std::to_string(status) + ")";
    // The status is the raw wait value: exit code 3 shows as 768.
    return report;
}

}  // namespace testing_support
