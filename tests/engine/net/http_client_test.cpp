// The engine's HTTP client against a real server on 127.0.0.1.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/engine.h"
#include "engine/network.h"
#include "net_fixture.h"

using namespace std::chrono_literals;
using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

namespace {

// A copy of what the callback was given, so a test can check it after the response is gone. If
// arrived is still false, no callback ran within the bound and the other fields hold just their
// defaults.
struct Reply {
    bool arrived = false;
    bool succeed = false;
    long code = 0;
    std::string body;
    std::thread::id thread;
};

class HttpClientTest : public nettest::NetTest {
protected:
    // Blocks the calling thread but keeps running frames, because the callback is delivered from a
    // frame; a plain sleep here would never see the reply.
    Reply get(const std::string& url, std::chrono::milliseconds bound = 8s) {
        Reply reply;
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setTag("Get Response");
        request->setResponseCallback([&reply](HttpClient*, HttpResponse* response) {
            reply.arrived = true;
            reply.succeed = response->isSucceed();
            reply.code = response->getResponseCode();
            reply.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            reply.thread = std::this_thread::get_id();
        });
        HttpClient::instance()->send(request);
        // Gives up the reference that came with new. The request is still in flight, so the test
        // must not touch it after this.
        request->release();
        nettest::pumpUntil([&] { return reply.arrived; }, bound);
        return reply;
    }
};

// A port that refuses: bound, then closed again.
int closedPort() {
    // The port in addr stays zero, so the system picks a free one at bind, and getsockname then
    // reads back which.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

struct BodyCase {
    // Serves as both the URL path and the trace label, so names must be unique within the table.
    const char* name;
    int status;
    size_t size;
    bool succeed;
};

}  // namespace

TEST_F(HttpClientTest, RepliesByStatusAndSize) {
    const BodyCase cases[] = {
        {"ok", 200, 5, true},
        {"empty", 200, 0, true},
        {"not_found", 404, 9, false},
        {"server_error", 500, 9, false},
        {"four_mib", 200, 4u << 20, true},
        {"at_cap", 200, HttpClient::kMaxBody, true},
        {"past_cap", 200, HttpClient::kMaxBody + 1, false},
    };
    for (const auto& c : cases) {
        server.http().Get(std::string("/") + c.name, [c](const httplib::Request&, httplib::Response& res) {
            // The body is built per request from the size in the table: 4u << 20 gives 4194304
            // bytes of 'x'.
            res.status = c.status;
            res.set_content(std::string(c.size, 'x'), "text/plain");
        });
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = get(server.base() + "/" + c.name);
        ASSERT_TRUE(reply.arrived);
        EXPECT_EQ(reply.succeed, c.succeed);
        // Checked for failures too: one byte past kMaxBody must report failure and still carry
        // code 200.
        EXPECT_EQ(reply.code, c.status);
        if (c.succeed) {
            EXPECT_EQ(reply.body.size(), c.size);
        }
    }
}

TEST_F(HttpClientTest, ReplyRunsOnTheMainThreadOnlyWhenFramesRun) {
    server.http().Get("/a", [](const httplib::Request&, httplib::Response& res) { res.set_content("abc", "text/plain"); });
    bool arrived = false;
    auto* request = new HttpRequest();
    request->setUrl(server.base() + "/a");
    request->setResponseCallback([&](HttpClient*, HttpResponse*) { arrived = true; });
    HttpClient::instance()->send(request);
    request->release();
    // No frame runs during this sleep, so a callback seen here could only have come from another
    // thread.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(arrived) << "a reply must wait for the main thread's frame";
    // The frames pumped for this second request also deliver the first reply, which is why arrived
    // is true afterwards.
    const Reply reply = get(server.base() + "/a");
    EXPECT_TRUE(arrived);
    EXPECT_EQ(reply.thread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, RefusedConnectionFails) {
    const Reply reply = get("http://127.0.0.1:" + std::to_string(closedPort()) + "/x");
    ASSERT_TRUE(reply.arrived);
    EXPECT_FALSE(reply.succeed);
}

TEST_F(HttpClientTest, ConnectTimeOutIsHonoured) {
    nettest::HangingListener hanging;
    HttpClient::instance()->setTimeoutForConnect(1);
    const auto start = std::chrono::steady_clock::now();
    // The 6s bound lies beyond the 4s limit below, so a slow time-out fails on its duration and
    // not as a missing reply.
    const Reply reply = get(hanging.base() + "/x", 6s);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(reply.arrived);
    EXPECT_FALSE(reply.succeed);
    // The lower limit rules out an immediate refusal, which would also count as a failed reply.
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 4s);
}

TEST_F(HttpClientTest, DestroyCancelsRequestsInFlight) {
    server.http().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(1500ms);
        res.set_content("late", "text/plain");
    });
    bool arrived = false;
    auto* request = new HttpRequest();
    request->setUrl(server.base() + "/slow");
    request->setResponseCallback([&](HttpClient*, HttpResponse*) { arrived = true; });
    HttpClient::instance()->send(request);
    request->release();
    // Lets the request reach the server's handler, leaving about 1400ms of its 1500ms sleep, so a
    // shutdown that waited for the reply would exceed the 1s limit.
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    HttpClient::destroyInstance();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "shutdown must not wait for the reply";
    // Runs frames past the moment the handler answers, so a callback that outlived the client
    // would show.
    nettest::pumpFor(1700ms);
    EXPECT_FALSE(arrived);
}
