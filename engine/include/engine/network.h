// HTTP client (libcurl on a worker thread, replies on the main thread) and the file downloader.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ref.h"

namespace engine::network {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE, UNKNOWN };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;
    HttpRequest() = default;
    void setRequestType(Type t) { type_ = t; }
    Type getRequestType() const { return type_; }
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    void setResponseCallback(Callback cb) { callback_ = std::move(cb); }
    const Callback& getCallback() const { return callback_; }

private:
    Type type_ = Type::GET;
    std::string url_, tag_;
    Callback callback_;
};

class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request) : request_(request) {}
    HttpRequest* getHttpRequest() const { return request_.get(); }
    bool isSucceed() const { return succeed_; }
    std::vector<char>* getResponseData() { return &data_; }
    long getResponseCode() const { return code_; }
    const std::string& getErrorBuffer() const { return error_; }
    void setSucceed(bool s) { succeed_ = s; }
    void setResponseCode(long c) { code_ = c; }
    void setErrorBuffer(std::string e) { error_ = std::move(e); }

private:
    RefPtr<HttpRequest> request_;
    bool succeed_ = false;
    long code_ = 0;
    std::vector<char> data_;
    std::string error_;
};

// HTTP requests and download tasks whose result has not yet been handed to the main thread.
size_t transfersInFlight();

class HttpClient {
public:
    static HttpClient* instance();
    static void destroyInstance();  // cancels requests in flight
    void send(HttpRequest* request);
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const;
    static constexpr size_t kMaxBody = 16u << 20;  // a longer body is a failure

private:
    HttpClient();
    ~HttpClient();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct DownloadTask {
    std::string identifier;
    std::string requestURL;
    std::string storagePath;
};

// One task per URL and target path. Finished tasks are reported on the main thread (through the
// director's queue) with the call-backs installed at that moment. A task writes beside the target
// and renames on success, so a target never holds a partial file.
class Downloader {
public:
    Downloader();
    ~Downloader();
    std::shared_ptr<const DownloadTask> createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                                                const std::string& identifier = "");
    std::function<void(const DownloadTask&)> onFileTaskSuccess;
    // (task, error code, internal error code, error text)
    std::function<void(const DownloadTask&, int, int, const std::string&)> onTaskError;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace engine::network
