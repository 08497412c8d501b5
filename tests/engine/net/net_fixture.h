// A real HTTP server on 127.0.0.1 and a fresh store, writable folder and game singletons per test.
#pragma once
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    httplib::Server& http() { return server_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    // Paths asked for so far, in arrival order.
    std::vector<std::string> requested() const;
    size_t countOf(const std::string& path) const;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requested_;
};

// A listener with backlog 0 whose queue is full: further connects hang until the client gives up,
// which is how a real connect time-out looks on loopback.
class HangingListener {
public:
    HangingListener();
    ~HangingListener();
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

// Runs frames (draining the main-thread queue) until `done` or the bound passes.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(8));
void pumpFor(std::chrono::milliseconds span);

class NetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string writable() const { return dir_.string() + "/"; }
    std::vector<std::string> gameLines() const;  // the game's debug lines, text only
    // What a process end forgets: the game's singletons, the client, the store file, the log.
    void freshProcess();
    LoopbackServer server;

private:
    std::filesystem::path dir_;
};

std::string readFile(const std::string& path);

// The singletons of the code under test above the engine, dropped first where a process end or a
// test's end drops the engine's: each test binary defines both (the engine's own do nothing).
void forgetGameAtProcessEnd();
void forgetGameAtTestEnd();

}  // namespace nettest
