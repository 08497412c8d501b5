#include <cstdio>

#include "curl_worker.h"
#include "main_thread_link.h"
#include "engine/log.h"
#include "engine/network.h"

namespace engine::network {

namespace {

enum DownloadError { kNetworkError = 1, kFileError = 2 };

// A picture being written: the temporary file beside its target.
struct PartialFile {
    std::string tempPath;
    FILE* file = nullptr;
    size_t written = 0;
    bool writeFailed = false;
    bool tooLarge = false;
};

struct Outcome {
    bool ok = false;
    int errorCode = 0;
    int internalCode = 0;
    std::string errorText;
    net::TransferResult transfer;  // what the network said, whatever failed
};

Outcome finishFile(PartialFile& part, const DownloadTask& task, const net::TransferResult& result) {
    Outcome outcome;
    const bool closed = part.file && std::fclose(part.file) == 0;
    part.file = nullptr;
    if (!closed || part.writeFailed) {
        outcome = {false, kFileError, 0, "cannot write " + part.tempPath, result};
    } else if (part.tooLarge) {
        outcome = {false, kNetworkError, CURLE_WRITE_ERROR, "file larger than 16 MiB", result};
    } else if (!net::succeeded(result)) {
        outcome = {false, kNetworkError, static_cast<int>(result.code), net::describe(result), result};
    } else if (std::rename(part.tempPath.c_str(), task.storagePath.c_str()) != 0) {
        outcome = {false, kFileError, 0, "cannot rename to " + task.storagePath, result};
    } else {
        outcome.ok = true;
    }
    if (!outcome.ok) std::remove(part.tempPath.c_str());
    return outcome;
}

}  // namespace

struct Downloader::Impl {
    Downloader* owner = nullptr;  // main thread only; null once the downloader is gone
    uint64_t nextTask = 1;
    std::unique_ptr<net::CurlWorker> worker = std::make_unique<net::CurlWorker>();

    // Runs on the main thread with the call-backs installed at that moment.
    void report(const DownloadTask& task, const Outcome& outcome) {
        if (!owner) return;
        if (outcome.ok) {
            auto onSuccess = owner->onFileTaskSuccess;  // a call-back may install new ones
            if (onSuccess) onSuccess(task);
            return;
        }
        net::logFailure(outcome.transfer,
                        "download " + task.requestURL + " -> " + task.storagePath + " failed: " + outcome.errorText);
        auto onError = owner->onTaskError;
        if (onError) onError(task, outcome.errorCode, outcome.internalCode, outcome.errorText);
    }
};

Downloader::Downloader() : impl_(std::make_shared<Impl>()) { impl_->owner = this; }

Downloader::~Downloader() {
    impl_->owner = nullptr;
    impl_->worker.reset();  // cancels the running tasks and removes their partial files
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(const std::string& url,
                                                                        const std::string& storagePath,
                                                                        const std::string& identifier) {
    auto task = std::make_shared<const DownloadTask>(DownloadTask{identifier, url, storagePath});
    auto part = std::make_shared<PartialFile>();
    part->tempPath = storagePath + ".download" + std::to_string(impl_->nextTask++);
    part->file = std::fopen(part->tempPath.c_str(), "wb");

    auto transfer = std::make_unique<net::Transfer>();
    transfer->url = url;
    transfer->sink = [part](const char* data, size_t size) {
        if (!part->file) return false;
        if (part->written + size > HttpClient::kMaxBody) {
            part->tooLarge = true;
            return false;
        }
        if (std::fwrite(data, 1, size, part->file) != size) {
            part->writeFailed = true;
            return false;
        }
        part->written += size;
        return true;
    };
    auto mainThread = net::currentMainThread();
    std::weak_ptr<Impl> weakImpl = impl_;
    transfer->done = [part, task, mainThread, weakImpl](const net::TransferResult& result) {
        if (!part->file) part->writeFailed = true;
        const Outcome outcome = finishFile(*part, *task, result);
        if (result.cancelled) return;
        net::postToMainThread(mainThread, [weakImpl, task, outcome] {
            if (auto impl = weakImpl.lock()) impl->report(*task, outcome);
        });
    };
    impl_->worker->add(std::move(transfer));
    return task;
}

}  // namespace engine::network
