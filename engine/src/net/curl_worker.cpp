#include "curl_worker.h"

#include "engine/log.h"

namespace engine::net {

namespace {

constexpr long kTransferTimeoutSeconds = 60;
constexpr long kMaxRedirects = 5;
constexpr int kPollMilliseconds = 500;

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t writeToSink(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    return transfer->sink(data, bytes) ? bytes : 0;
}

}  // namespace

bool succeeded(const TransferResult& result) {
    return !result.cancelled && result.code == CURLE_OK && result.status >= 200 && result.status < 300;
}

bool unreachable(const TransferResult& result) {
    if (result.cancelled) return false;
    switch (result.code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
            return true;
        default:
            return false;
    }
}

void logFailure(const TransferResult& result, const std::string& line) {
    if (!unreachable(result)) {
        logError("%s", line.c_str());
        return;
    }
    logInfoOnce("network unreachable",
                "network: a server cannot be reached (%s): what is fetched from it stays unavailable; "
                "each such failure is logged at debug level",
                curl_easy_strerror(result.code));
    logExplainedError("%s", line.c_str());
}

std::string describe(const TransferResult& result) {
    if (result.cancelled) return "cancelled";
    if (result.code != CURLE_OK) {
        std::string text = curl_easy_strerror(result.code);
        if (!result.error.empty()) text += ": " + result.error;
        return text;
    }
    return "HTTP " + std::to_string(result.status);
}

CurlWorker::CurlWorker() {
    initCurlOnce();
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { run(); });
}

CurlWorker::~CurlWorker() {
    stopping_ = true;
    curl_multi_wakeup(multi_);
    thread_.join();
    curl_multi_cleanup(multi_);
}

namespace {
std::atomic<size_t> g_transfersInFlight{0};
}

size_t transfersInFlight() { return g_transfersInFlight.load(); }

void CurlWorker::add(std::unique_ptr<Transfer> transfer) {
    g_transfersInFlight.fetch_add(1);
    auto done = std::move(transfer->done);
    // Counted until its result has been handed on (posted to the main thread).
    transfer->done = [done = std::move(done)](const TransferResult& result) {
        if (done) done(result);
        g_transfersInFlight.fetch_sub(1);
    };
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(multi_);
}

void CurlWorker::run() {
    while (!stopping_) {
        startQueued();
        int stillRunning = 0;
        curl_multi_perform(multi_, &stillRunning);
        collectFinished();
        curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
    }
    cancelAll();
}

void CurlWorker::startQueued() {
    std::deque<std::unique_ptr<Transfer>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(queued_);
    }
    for (auto& transfer : batch) {
        auto running = std::make_unique<Running>();
        running->transfer = std::move(transfer);
        Transfer* t = running->transfer.get();
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, t->connectTimeoutSeconds);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
        // Addresses come from the promotion server: never let one reach local files or other schemes.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeToSink);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, running->errorBuffer);
        curl_multi_add_handle(multi_, easy);
        running_.emplace(easy, std::move(running));
    }
}

void CurlWorker::collectFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
    }
}

void CurlWorker::finish(CURL* easy, CURLcode code) {
    auto it = running_.find(easy);
    if (it == running_.end()) return;
    std::unique_ptr<Running> running = std::move(it->second);
    running_.erase(it);
    TransferResult result;
    result.code = code;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    result.error = running->errorBuffer;
    curl_multi_remove_handle(multi_, easy);
    curl_easy_cleanup(easy);
    running->transfer->done(result);
}

void CurlWorker::cancelAll() {
    TransferResult cancelled;
    cancelled.cancelled = true;
    for (auto& [easy, running] : running_) {
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        running->transfer->done(cancelled);
    }
    running_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& transfer : queued_) transfer->done(cancelled);
    queued_.clear();
}

}  // namespace engine::net

namespace engine::network {
size_t transfersInFlight() { return net::transfersInFlight(); }
}  // namespace engine::network
