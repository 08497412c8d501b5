/*
 * Sends HTTP GET requests through a curl worker and hands each reply to the request's callback on
 * the main thread. send files the request under a number; the transfer's sink gathers the body,
 * and its done handler posts number, body and result over the main-thread link to deliverReply,
 * which finds the request again and builds the response. The handlers hold only a weak pointer to
 * the pending requests, so they do not keep a destroyed client's requests alive.
 */
#include <map>

#include "curl_worker.h"
#include "main_thread_link.h"
#include "engine/log.h"
#include "engine/network.h"
#include "engine/platform.h"

namespace engine::network {

namespace {

constexpr int kDefaultConnectTimeoutSeconds = 30;

HttpClient* g_client = nullptr;

// Requests waiting for their reply. Reference counts are not atomic, so requests are retained and
// released on the main thread only; the worker refers to them by number.
struct PendingRequests {
    std::map<uint64_t, RefPtr<HttpRequest>> byId;
    uint64_t nextId = 1;
};

struct Body {
    std::vector<char> bytes;
    bool tooLarge = false;
};

}  // namespace

struct HttpClient::Impl {
    std::atomic<int> connectTimeout{kDefaultConnectTimeoutSeconds};
    std::shared_ptr<PendingRequests> pending = std::make_shared<PendingRequests>();
    net::CurlWorker worker;  // last: destroyed (and joined) first
};

HttpClient* HttpClient::instance() {
    if (!g_client) {
        g_client = new HttpClient();
        // Outlives the client, so one made after a reset does not register the handler again.
        static bool resetRegistered = false;
        if (!resetRegistered) {
            resetRegistered = true;
            Platform::instance().onProcessReset([] { HttpClient::destroyInstance(); });
        }
    }
    return g_client;
}

void HttpClient::destroyInstance() {
    delete g_client;
    g_client = nullptr;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}
HttpClient::~HttpClient() = default;

void HttpClient::setTimeoutForConnect(int seconds) { impl_->connectTimeout = seconds; }
int HttpClient::getTimeoutForConnect() const { return impl_->connectTimeout; }

namespace {

void deliverReply(const std::weak_ptr<PendingRequests>& weakPending, uint64_t id, Body body,
                  const net::TransferResult& result) {
    auto pending = weakPending.lock();
    if (!pending || !g_client) return;  // the client went away: the reply is dropped
    auto it = pending->byId.find(id);
    if (it == pending->byId.end()) return;
    // This reference keeps the request alive once its entry is erased. Erasing before the callback
    // leaves the map settled if the callback sends another request.
    RefPtr<HttpRequest> request = it->second;
    pending->byId.erase(it);

    RefPtr<HttpResponse> response(makeAutoreleased<HttpResponse>(request.get()));
    response->setResponseCode(result.status);
    // A failed reply still carries the bytes received so far, so a callback has to look at the
    // succeed flag, not at whether there is data.
    const bool ok = net::succeeded(result) && !body.tooLarge;
    response->setSucceed(ok);
    if (!ok) {
        const std::string why = body.tooLarge ? "reply larger than 16 MiB" : net::describe(result);
        response->setErrorBuffer(why);
        net::logFailure(result, "HTTP GET " + request->getUrl() + " failed: " + why);
    }
    *response->getResponseData() = std::move(body.bytes);
    if (request->getCallback()) request->getCallback()(g_client, response.get());
}

}  // namespace

// A null request is ignored and one that is not a GET is only logged; neither gets a callback.
void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    if (request->getRequestType() != HttpRequest::Type::GET) {
        logError("HTTP: only GET is supported (%s)", request->getUrl().c_str());
        return;
    }
    const uint64_t id = impl_->pending->nextId++;
    impl_->pending->byId.emplace(id, request);

    auto body = std::make_shared<Body>();
    auto transfer = std::make_unique<net::Transfer>();
    transfer->url = request->getUrl();
    // Read at send time, so a later setTimeoutForConnect affects only later requests.
    transfer->connectTimeoutSeconds = impl_->connectTimeout;
    transfer->sink = [body](const char* data, size_t size) {
        // Tested before the chunk is added: with kMaxBody - 100 bytes held, a chunk of 100 is kept
        // and one of 101 ends the transfer.
        if (body->bytes.size() + size > kMaxBody) {
            body->tooLarge = true;
            return false;
        }
        body->bytes.insert(body->bytes.end(), data, data + size);
        return true;
    };
    // Fetched here because currentMainThread belongs to the main thread, which ties send to it
    // too.
    auto mainThread = net::currentMainThread();
    std::weak_ptr<PendingRequests> weakPending = impl_->pending;
    transfer->done = [body, mainThread, weakPending, id](const net::TransferResult& result) {
        if (result.cancelled) return;
        // Moves the body out rather than copying it; mutable lets the posted function move it on
        // once more.
        net::postToMainThread(mainThread, [weakPending, id, bytes = std::move(*body), result]() mutable {
            deliverReply(weakPending, id, std::move(bytes), result);
        });
    };
    impl_->worker.add(std::move(transfer));
}

}  // namespace engine::network
