#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "curl_worker.h"
#include "main_thread_link.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/network.h"

namespace engine::network {

namespace {

enum DownloadError { kNetworkError = 1, kFileError = 2 };

constexpr std::string_view kPartialMark = ".download";

// "<name>.download<digits>": what a task writes beside its target until the file is complete.
bool isPartialFileName(std::string_view name) {
    const size_t mark = name.rfind(kPartialMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    const std::string_view digits = name.substr(mark + kPartialMark.size());
    return !digits.empty() &&
           std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool isSameFile(int fd, const std::string& path) {
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// A task's partial file, new and its own: another run on the folder numbers its tasks from 1 too, so
// a name in use is skipped rather than emptied under that run's download. The task holds a lock on
// it while it writes: a file nobody holds was left by a run that was killed, and a file held belongs
// to a download under way (maybe another run's). A file another run's sweep took between its
// creation and the lock is given up for the next name. Null, with `path` empty, when none can be
// made (the task then fails as a write error).
FILE* createPartialFile(const std::string& storagePath, uint64_t& nextNumber, std::string& path) {
    constexpr int kNamesTried = 1000;
    for (int tries = 0; tries < kNamesTried; ++tries) {
        const std::string name = storagePath + std::string(kPartialMark) + std::to_string(nextNumber++);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && isSameFile(fd, name)) {
            if (FILE* file = ::fdopen(fd, "wb")) {
                path = name;
                return file;
            }
            ::unlink(name.c_str());
        }
        ::close(fd);
    }
    path.clear();
    return nullptr;
}

bool removeIfAbandoned(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool abandoned = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Unlinked while still locked, so that the file found abandoned is the file removed.
    const bool removed = abandoned && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

// The partial files of the writable folder itself (not of its subfolders) that no task holds.
void removeAbandonedPartialFiles(const std::string& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& entry = *it;
        std::error_code kind;
        if (entry.is_symlink(kind) || !entry.is_regular_file(kind)) continue;
        if (!isPartialFileName(entry.path().filename().string())) continue;
        if (removeIfAbandoned(entry.path()))
            logTag("engine", "download: removed %s, left by a run that ended while downloading",
                   printable(entry.path().string()).c_str());
    }
}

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
        outcome = {false, kFileError, 0, "cannot write " + (part.tempPath.empty() ? task.storagePath : part.tempPath),
                   result};
    } else if (part.tooLarge) {
        outcome = {false, kNetworkError, CURLE_WRITE_ERROR, "file larger than 16 MiB", result};
    } else if (!net::succeeded(result)) {
        outcome = {false, kNetworkError, static_cast<int>(result.code), net::describe(result), result};
    } else if (std::rename(part.tempPath.c_str(), task.storagePath.c_str()) != 0) {
        outcome = {false, kFileError, 0, "cannot rename to " + task.storagePath, result};
    } else {
        outcome.ok = true;
    }
    if (!outcome.ok && !part.tempPath.empty()) std::remove(part.tempPath.c_str());
    return outcome;
}

}  // namespace

struct Downloader::Impl {
    Downloader* owner = nullptr;  // main thread only; null once the downloader is gone
    uint64_t nextPartialNumber = 1;
    bool folderSwept = false;  // what killed runs left, removed before this downloader's first task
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
    if (!impl_->folderSwept) {
        removeAbandonedPartialFiles(FileUtils::instance()->getWritablePath());
        impl_->folderSwept = true;
    }
    auto task = std::make_shared<const DownloadTask>(DownloadTask{identifier, url, storagePath});
    auto part = std::make_shared<PartialFile>();
    part->file = createPartialFile(storagePath, impl_->nextPartialNumber, part->tempPath);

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
