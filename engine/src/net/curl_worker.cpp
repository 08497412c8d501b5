/*
 * Runs HTTP transfers on a worker thread, through a libcurl opened at run time by the first thread
 * that needs it. add() queues a transfer under the mutex and wakes the thread; run() moves the
 * queue into the multi handle, drives it and passes each result to the transfer's `done`. If
 * libcurl cannot be used, the same thread fails what is queued instead. The destructor raises the
 * stop flag, wakes the thread from whichever wait it is in and joins it before the multi handle is
 * freed.
 */
#include "curl_worker.h"

#include <dlfcn.h>

#include <optional>

#include "engine/log.h"
#include "../core/late_library.h"

namespace engine::net {

namespace {

constexpr long kTransferTimeoutSeconds = 60;
constexpr long kMaxRedirects = 5;
constexpr int kPollMilliseconds = 500;

// The libcurl calls the workers make, looked up in the library once it is open.
struct CurlApi {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_cleanup) multi_cleanup;
};

std::optional<CurlApi> openCurl() {
    void* library = core::openLateLibrary("libcurl.so.4");
    if (!library) {
        logError("network: libcurl cannot be loaded (%s); nothing is fetched", dlerror());
        return std::nullopt;
    }
    CurlApi api{};
    // One missing function rejects the whole table, so a partly filled one is never handed out.
    const bool complete =
        core::findFunction(library, "curl_global_init", api.global_init) &&
        core::findFunction(library, "curl_easy_init", api.easy_init) &&
        core::findFunction(library, "curl_easy_setopt", api.easy_setopt) &&
        core::findFunction(library, "curl_easy_getinfo", api.easy_getinfo) &&
        core::findFunction(library, "curl_easy_cleanup", api.easy_cleanup) &&
        core::findFunction(library, "curl_easy_strerror", api.easy_strerror) &&
        core::findFunction(library, "curl_multi_init", api.multi_init) &&
        core::findFunction(library, "curl_multi_add_handle", api.multi_add_handle) &&
        core::findFunction(library, "curl_multi_remove_handle", api.multi_remove_handle) &&
        core::findFunction(library, "curl_multi_perform", api.multi_perform) &&
        core::findFunction(library, "curl_multi_poll", api.multi_poll) &&
        core::findFunction(library, "curl_multi_wakeup", api.multi_wakeup) &&
        core::findFunction(library, "curl_multi_info_read", api.multi_info_read) &&
        core::findFunction(library, "curl_multi_cleanup", api.multi_cleanup);
    if (!complete) {
        logError("network: libcurl lacks a call the game needs; nothing is fetched");
        return std::nullopt;
    }
    api.global_init(CURL_GLOBAL_DEFAULT);
    return api;  // the library stays open for the rest of the process
}

// Opened once, by whichever worker thread needs it first; nullptr when it cannot be.
const CurlApi* curl() {
    // Other threads that arrive during the first call wait for this initialiser, so
    // curl_global_init runs once and before any handle exists. A failure is remembered too, and is
    // neither retried nor logged again.
    static const std::optional<CurlApi> api = openCurl();
    return api ? &*api : nullptr;
}

// The libcurl calls of a thread that has seen it open.
const CurlApi& api() { return *curl(); }

size_t writeToSink(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // libcurl takes a count other than the one it offered as a write error, so returning 0 for a
    // chunk of data aborts the transfer.
    return transfer->sink(data, bytes) ? bytes : 0;
}

}  // namespace

bool succeeded(const TransferResult& result) {
    // The status needs its own check: a 404 is a completed transfer to libcurl and comes with
    // CURLE_OK.
    return !result.cancelled && result.code == CURLE_OK && result.status >= 200 && result.status < 300;
}

std::string curlText(CURLcode code) {
    // Codes come from transfers, so libcurl is open by then; the number serves if it is not.
    return curl() ? api().easy_strerror(code) : "libcurl error " + std::to_string(int(code));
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
                curlText(result.code).c_str());
    logExplainedError("%s", line.c_str());
}

std::string describe(const TransferResult& result) {
    if (result.cancelled) return "cancelled";
    if (result.code != CURLE_OK) {
        std::string text = curlText(result.code);
        if (!result.error.empty()) text += ": " + result.error;
        return text;
    }
    return "HTTP " + std::to_string(result.status);
}

// Started in the body, once every member is constructed, because run() uses them straight away.
CurlWorker::CurlWorker() { thread_ = std::thread([this] { run(); }); }

CurlWorker::~CurlWorker() {
    {
        // The flag is atomic, yet it is set under the lock: otherwise it could change between the
        // check and the wait in failQueuedUntilStopped(), and the notification would be lost.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // While multi_ is still null there is no poll to interrupt; run() sees the flag before its
        // first round.
        if (multi_) api().multi_wakeup(multi_);
    }
    wake_.notify_all();
    thread_.join();
    if (multi_) api().multi_cleanup(multi_);
}

namespace {
std::atomic<size_t> g_transfersInFlight{0};
}

size_t transfersInFlight() { return g_transfersInFlight.load(); }

void CurlWorker::add(std::unique_ptr<Transfer> transfer) {
    // Counted before it is queued: the worker may finish the transfer before add() returns, and
    // subtracting first would wrap the unsigned count.
    g_transfersInFlight.fetch_add(1);
    auto done = std::move(transfer->done);
    // Counted until its result has been handed on (posted to the main thread).
    transfer->done = [done = std::move(done)](const TransferResult& result) {
        if (done) done(result);
        g_transfersInFlight.fetch_sub(1);
    };
    {
        // Queued before libcurl is open, it is started by the thread's first round.
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(std::move(transfer));
        // Without this a new transfer could wait for the poll to run out, up to 500 ms.
        if (multi_) api().multi_wakeup(multi_);
    }
    wake_.notify_all();
}

void CurlWorker::run() {
    CURLM* multi = curl() ? api().multi_init() : nullptr;
    if (!multi) return failQueuedUntilStopped();
    {
        // The lock is for add() and the destructor, which read multi_ from other threads. The
        // worker is its only writer and reads it without locking.
        std::lock_guard<std::mutex> lock(mutex_);
        multi_ = multi;
    }
    while (!stopping_) {
        startQueued();
        int stillRunning = 0;
        api().multi_perform(multi_, &stillRunning);
        collectFinished();
        // Sleeps until there is socket activity, a wakeup or the timeout. A wakeup sent before the
        // poll begins still ends it, so a transfer queued earlier in the round is not held up.
        api().multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
    }
    cancelAll();
}

void CurlWorker::failQueuedUntilStopped() {
    TransferResult failed;
    failed.code = CURLE_FAILED_INIT;
    failed.error = "libcurl is not available";
    // Held while `done` runs, so a callback must not call add() on this worker; only the wait lets
    // go of it.
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        while (!queued_.empty()) {
            std::unique_ptr<Transfer> transfer = std::move(queued_.front());
            queued_.pop_front();
            transfer->done(failed);
        }
        // Checked after the queue is emptied, so whatever was added before the stop still gets its
        // result.
        if (stopping_) return;
        wake_.wait(lock);
    }
}

void CurlWorker::startQueued() {
    std::deque<std::unique_ptr<Transfer>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Takes the whole queue at once, so add() is not blocked while the handles are set up.
        batch.swap(queued_);
    }
    for (auto& transfer : batch) {
        auto running = std::make_unique<Running>();
        running->transfer = std::move(transfer);
        // libcurl keeps this pointer and the address of errorBuffer while the transfer runs. Both
        // objects are on the heap, so moving `running` into the map leaves them where they are.
        Transfer* t = running->transfer.get();
        CURL* easy = api().easy_init();
        api().easy_setopt(easy, CURLOPT_URL, t->url.c_str());
        // Keeps libcurl from using signals for its timeouts, which do not suit a process with
        // several threads.
        api().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        api().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, t->connectTimeoutSeconds);
        api().easy_setopt(easy, CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
        // Addresses come from the promotion server: never let one reach local files or other schemes.
        api().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirect targets have a list of their own, so a server cannot lead the transfer to
        // another scheme either.
        api().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        api().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        api().easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        api().easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeToSink);
        api().easy_setopt(easy, CURLOPT_WRITEDATA, t);
        api().easy_setopt(easy, CURLOPT_ERRORBUFFER, running->errorBuffer);
        api().multi_add_handle(multi_, easy);
        running_.emplace(easy, std::move(running));
    }
}

void CurlWorker::collectFinished() {
    int left = 0;
    while (CURLMsg* message = api().multi_info_read(multi_, &left)) {
        // The handle and the code are passed by value, because finish() removes the handle and the
        // message is not valid after that.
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
    // Read before the cleanup below frees the handle; the status stays 0 when no response came.
    api().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    result.error = running->errorBuffer;
    api().multi_remove_handle(multi_, easy);
    api().easy_cleanup(easy);
    // Called last, with the handle gone and the map entry erased; the local `running` keeps the
    // transfer alive until the callback returns.
    running->transfer->done(result);
}

void CurlWorker::cancelAll() {
    TransferResult cancelled;
    cancelled.cancelled = true;
    for (auto& [easy, running] : running_) {
        api().multi_remove_handle(multi_, easy);
        api().easy_cleanup(easy);
        running->transfer->done(cancelled);
    }
    running_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    // These were added after the last startQueued() and have no libcurl handle to free, but they
    // are still owed their one result.
    for (auto& transfer : queued_) transfer->done(cancelled);
    queued_.clear();
}

}  // namespace engine::net

namespace engine::network {
size_t transfersInFlight() { return net::transfersInFlight(); }
}  // namespace engine::network
