#include "file_info.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/files.h"
#include "engine/platform.h"
#include "picture_codec.h"

namespace engine::core {
namespace {

struct SearchOrder {
    std::string root;
    std::vector<std::string> folders;
    bool operator==(const SearchOrder&) const = default;
};

// Far coarser than any file system's clock that we run on (a jiffy on Linux).
constexpr int64_t kClockGrainNs = 1'000'000'000;

struct KnownPicture {
    ReadStamp stamp;
    PictureSize size;
};

struct FileInfo {
    SearchOrder order;  // the order `places` were found under
    std::unordered_map<std::string, std::string> places;  // name as asked -> full path
    std::unordered_map<std::string, KnownPicture> pictures;  // full path -> header facts
};

FileInfo& info() {
    static FileInfo state;
    static const bool hooked = [] {
        Platform::instance().onProcessReset([] { forgetFileInfo(); });
        return true;
    }();
    (void)hooked;
    return state;
}

// Places found under another root or other folders may be shadowed or gone.
void followSearchOrder(FileInfo& state, const FileUtils& files) {
    if (state.order.root == files.getResourceRoot() && state.order.folders == files.getSearchPaths()) return;
    state.places.clear();
    state.order = SearchOrder{files.getResourceRoot(), files.getSearchPaths()};
}

PictureSize headerSizeOf(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> opened(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!opened) return {};
    return readPictureSize(PictureBytes{nullptr, 0, opened.get()});
}

}  // namespace

ReadStamp ReadStamp::takenNow(const FileStamp& stamp) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();  // the clock files are stamped by
    return ReadStamp{stamp, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()};
}

bool ReadStamp::vouchesFor(const FileStamp& current) const {
    return current == stamp && stamp.modifiedNs + kClockGrainNs < readAtNs;
}

std::optional<FileStamp> stampOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileStamp{uintmax_t(st.st_size), int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

ResolvedFile resolveFile(const std::string& name) {
    if (name.empty()) return {};
    FileInfo& state = info();
    const FileUtils& files = *FileUtils::instance();
    followSearchOrder(state, files);
    if (auto known = state.places.find(name); known != state.places.end()) {
        if (auto stamp = stampOf(known->second)) return {known->second, *stamp};
        state.places.erase(known);
    }
    // Missing names are not remembered: a download may bring them at any time.
    std::string path = files.fullPathForFilename(name);
    const auto stamp = stampOf(path);
    if (!stamp) return {};
    state.places[name] = path;
    return {std::move(path), *stamp};
}

PictureSize pictureSize(const ResolvedFile& file) {
    if (file.path.empty()) return {};
    FileInfo& state = info();
    auto known = state.pictures.find(file.path);
    if (known != state.pictures.end() && known->second.stamp.vouchesFor(file.stamp)) return known->second.size;
    const PictureSize size = headerSizeOf(file.path);
    state.pictures[file.path] = KnownPicture{ReadStamp::takenNow(file.stamp), size};
    return size;
}

void forgetFileInfo() {
    FileInfo& state = info();
    state.order = {};
    state.places.clear();
    state.pictures.clear();
}

}  // namespace engine::core
