// One libcurl multi handle driven by its own thread: the HTTP client and each downloader own one.
// libcurl, with what it brings (TLS, Kerberos, LDAP, SSH...), is about a third of the libraries the
// game would load at start: the first worker's thread opens it, so that no frame waits for it.
#pragma once
#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace engine::net {

struct TransferResult {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string error;  // curl's message, empty on success
    bool cancelled = false;
};

struct Transfer {
    std::string url;
    long connectTimeoutSeconds = 30;
    // Bytes as they arrive (worker thread); false aborts the transfer.
    std::function<bool(const char* data, size_t size)> sink;
    // Once per transfer, on the worker thread (also when cancelled at shutdown).
    std::function<void(const TransferResult&)> done;
};

class CurlWorker {
public:
    CurlWorker();
    ~CurlWorker();  // cancels what is queued or running, then joins the thread
    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;

    void add(std::unique_ptr<Transfer> transfer);

private:
    struct Running {
        std::unique_ptr<Transfer> transfer;
        char errorBuffer[CURL_ERROR_SIZE] = {};
    };
    void run();
    void failQueuedUntilStopped();
    void startQueued();
    void collectFinished();
    void cancelAll();
    void finish(CURL* easy, CURLcode code);

    CURLM* multi_ = nullptr;  // set by the worker thread once libcurl is open; guarded by mutex_
    std::mutex mutex_;
    std::condition_variable wake_;  // only while libcurl could not be opened
    std::deque<std::unique_ptr<Transfer>> queued_;
    std::atomic<bool> stopping_{false};
    std::unordered_map<CURL*, std::unique_ptr<Running>> running_;  // worker thread only
    std::thread thread_;
};

// Transfers of every worker that have been added and whose result has not been handed on yet.
size_t transfersInFlight();

// libcurl's text for a code ("Couldn't connect to server").
std::string curlText(CURLcode code);
// "HTTP 404" / "Couldn't connect to server: ..." for logs.
std::string describe(const TransferResult& result);
bool succeeded(const TransferResult& result);
// The server could not be reached at all (no such host, nothing listening, no answer to the connect).
bool unreachable(const TransferResult& result);
// A failed transfer's error line. A server out of reach is a normal state of a desktop without its
// content server: said once, and each such failure is kept at debug level on the console.
void logFailure(const TransferResult& result, const std::string& line);

}  // namespace engine::net
