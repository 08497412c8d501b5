/*
 * Gives network tests a loopback server on its own thread, a port where connects hang, and helpers
 * that run engine frames while a test waits. The request log is shared between the server's
 * threads and the test, so a mutex guards it. Each test gets its own folder, and the engine's
 * singletons are reset around it. Teardown drops the game first, then the client, the main-thread
 * queue and the store, and removes the folder last.
 */
#include "net_fixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "engine/jni_bridge.h"
#include "engine/network.h"

namespace nettest {

LoopbackServer::LoopbackServer() {
    // Installed before the listening thread starts, so the first request is logged too.
    server_.set_logger([this](const httplib::Request& req, const httplib::Response&) {
        std::lock_guard<std::mutex> lock(mutex_);
        requested_.push_back(req.path);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The stop must come before the join: it makes listen_after_bind return, and without it the join
// would wait forever.
LoopbackServer::~LoopbackServer() {
    server_.stop();
    thread_.join();
}

std::vector<std::string> LoopbackServer::requested() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requested_;
}

size_t LoopbackServer::countOf(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::count(requested_.begin(), requested_.end(), path);
}

HangingListener::HangingListener() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 0) != 0)
        ADD_FAILURE() << "cannot set up the hanging listener";
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // These connects take up the listener's queue, and nothing ever accepts them. Their sockets
    // are non-blocking so that the constructor doesn't hang itself, and they stay open until the
    // destructor to keep the queue full.
    for (int i = 0; i < 4; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers_.push_back(fd);
    }
}

HangingListener::~HangingListener() {
    for (int fd : fillers_) ::close(fd);
    ::close(listener_);
}

// Tests done before the clock, so a condition that already holds returns true without running a
// frame, even with a bound of zero.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine::Director::instance()->mainLoop(1.0 / 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void pumpFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    // The extra second keeps the bound from ending the wait before the span has passed.
    pumpUntil([&] { return std::chrono::steady_clock::now() > end; }, span + std::chrono::seconds(1));
}

void NetTest::SetUp() {
    static std::atomic<int> counter{0};
    // Process id and counter together keep folders apart between test binaries running at once and
    // between tests in one binary.
    dir_ = std::filesystem::temp_directory_path() /
           ("net_tests_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    engine::UserDefault::destroyInstance();
    engine::FileUtils::instance()->setWritablePath(dir_.string() + "/");
    engine::Platform::instance().setSetting("promotion.url", server.base());
    engine::Log::instance().setEcho(false);
    engine::Log::instance().clear();
    engine::JniBridge::clearCalls();
}

void NetTest::freshProcess() {
    forgetGameAtProcessEnd();
    engine::network::HttpClient::destroyInstance();
    engine::Director::instance()->getMainThreadQueue().clear();
    engine::UserDefault::destroyInstance();
    // Empties the folder but keeps it, as the writable path still points there.
    for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
    engine::Log::instance().clear();
}

void NetTest::TearDown() {
    forgetGameAtTestEnd();
    engine::network::HttpClient::destroyInstance();
    // Cleared after the client is gone, so replies it had already queued cannot run in a later
    // test.
    engine::Director::instance()->getMainThreadQueue().clear();
    engine::UserDefault::destroyInstance();
    engine::Platform::instance().clearSettings();
    std::filesystem::remove_all(dir_);
}

std::vector<std::string> NetTest::gameLines() const {
    std::vector<std::string> out;
    const std::string prefix = std::string("D/") + engine::Log::kGameTag + ": ";
    for (const auto& line : engine::Log::instance().lines())
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    return out;
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace nettest
