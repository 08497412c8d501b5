// Root ignores file modes, so a check of a read-only file or folder runs its body in a child process
// as an ordinary user: "nobody" when the tests run as root, else the user running them.
#pragma once
#include <functional>
#include <string>

namespace testing_support {

// Hands a file or folder (and all below it) to that user, so that only its modes limit the child.
void giveToOrdinaryUser(const std::string& path);

// In a freshly forked child: drops to that user (or ends the child with status 120).
void becomeOrdinaryUser();

// Runs `body` in a forked child as that user; returns what it reports, empty when all went well.
std::string runAsOrdinaryUser(const std::function<std::string()>& body);

}  // namespace testing_support
