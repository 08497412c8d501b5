/*
 * Finds and reads packaged files and decides where the program may write its own. A name is looked
 * up under the resource root and then in the search folders in order, and the existence check and
 * both readers go through that same lookup. The writable folder is separate from it: it is either
 * set outright or derived from the user folder name on first request, and its state sits behind
 * its own lock. Folder strings are kept with a trailing slash, so paths are built by plain
 * joining.
 */
#include "engine/files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>

#include "engine/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::mutex g_instanceMutex;
std::unique_ptr<FileUtils> g_instance;
constexpr const char* kUnnamedFolder = "unnamed-program/";

std::string withTrailingSlash(std::string dir) {
    // An empty string stays empty; adding a slash would turn "no folder" into the root of the file
    // system.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

bool isRegularFile(const std::string& path) {
    // The error_code form does not throw: a path that cannot be examined simply counts as no file.
    // Folders are rejected as well.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void createFolder(const std::string& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    // A folder that already exists is not an error, so this can run at every start.
    fs::create_directories(dir, ec);
    if (ec) logError("cannot create the writable folder %s: %s", dir.c_str(), ec.message().c_str());
}

// Per user, as desktop programs keep their data: $XDG_DATA_HOME, else ~/.local/share.
std::string perUserPath(const std::string& folderName) {
    const std::string folder = withTrailingSlash(folderName);
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask. With "/data" and the folder
    // "game" the result is "/data/game/"; with only HOME = "/home/u" it is
    // "/home/u/.local/share/game/".
    if (xdg && isAbsolute(xdg)) return withTrailingSlash(xdg) + folder;
    const char* home = std::getenv("HOME");
    if (home && *home) return withTrailingSlash(home) + ".local/share/" + folder;
    return withTrailingSlash(fs::temp_directory_path().string()) + folder;
}

// A program that names no folder of its own must not spread its files over the user's data home.
std::string defaultWritablePath(const std::string& folderName) {
    if (!folderName.empty()) return perUserPath(folderName);
    const std::string fallback = withTrailingSlash(fs::temp_directory_path().string()) + kUnnamedFolder;
    logError("files: no user folder name was given; writing to %s", fallback.c_str());
    return fallback;
}

}  // namespace

FileUtils* FileUtils::instance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) g_instance.reset(new FileUtils());
    return g_instance.get();
}

void FileUtils::destroyInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    g_instance.reset();
}

FileUtils::FileUtils() = default;

// Found paths are read again through the lookup, which puts the root in front of any relative
// path: the root is kept absolute so that every found path is.
void FileUtils::setResourceRoot(const std::string& dir) {
    std::error_code ec;
    // An empty dir is kept empty, and relative names then resolve against the current directory.
    // Otherwise "res/../art" under "/app" becomes "/app/art/"; the clean-up works on the text
    // alone and follows no symbolic links.
    const fs::path absolute = dir.empty() ? fs::path() : fs::absolute(dir, ec);
    root_ = withTrailingSlash(ec ? dir : absolute.lexically_normal().string());
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    // The slash is added before the comparison, so "img" and "img/" count as the same folder.
    const std::string folder = withTrailingSlash(path);
    if (folder.empty()) return;
    // A folder is searched once, at the place the latest call gave it.
    std::erase(searchPaths_, folder);
    if (front)
        searchPaths_.insert(searchPaths_.begin(), folder);
    else
        searchPaths_.push_back(folder);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    // Adding them one by one applies the rule for repeats: "a", "b", "a" ends up as "b/", "a/".
    for (const auto& p : paths) addSearchPath(p);
}

// Returns an empty string when nothing matches. An absolute name is checked as it stands and skips
// the root and the search folders.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (isAbsolute(name)) return isRegularFile(name) ? name : "";
    const std::string direct = root_ + name;
    // The root itself comes before the search folders: with root "/app/" and folder "hd/",
    // "/app/a.png" hides "/app/hd/a.png".
    if (isRegularFile(direct)) return direct;
    for (const auto& folder : searchPaths_) {
        const std::string candidate = (isAbsolute(folder) ? folder : root_ + folder) + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    // A missing file returns nothing and logs nothing here; an empty file returns an empty vector,
    // so callers can tell the two apart.
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logError("cannot read %s", path.c_str());
        return std::nullopt;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        logError("error while reading %s", path.c_str());
        return std::nullopt;
    }
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    auto data = getDataFromFile(name);
    // Missing, unreadable and empty files all give "" here; use getDataFromFile where the
    // difference matters.
    if (!data) return "";
    return std::string(data->begin(), data->end());
}

const std::string& FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(writableMutex_);
    // The per-user folder is made only once someone asks for it: a run given its own folder leaves it alone.
    if (!writableMade_) {
        writable_ = defaultWritablePath(userFolderName_);
        createFolder(writable_);
        // Set even if the folder could not be created, so a failure is logged once and not at
        // every call.
        writableMade_ = true;
    }
    // This is a reference to the member: a later setWritablePath shows through it, so copy the
    // string to keep the old value.
    return writable_;
}

void FileUtils::setWritablePath(const std::string& dir) {
    std::lock_guard<std::mutex> lock(writableMutex_);
    writable_ = withTrailingSlash(dir);
    createFolder(writable_);
    writableMade_ = true;
}

bool FileUtils::isInWritableFolder(const std::string& path) const {
    std::lock_guard<std::mutex> lock(writableMutex_);
    // A plain text comparison, so the path must be spelled as getWritablePath gives it. The
    // trailing slash keeps "/data/gamer/x" from matching "/data/game/". Until a folder has been
    // chosen the answer is false.
    return writableMade_ && !writable_.empty() && path.compare(0, writable_.size(), writable_) == 0;
}

void FileUtils::setUserFolderName(const std::string& name) {
    std::lock_guard<std::mutex> lock(writableMutex_);
    // Takes effect only before the first getWritablePath or setWritablePath; once a folder is
    // made, the name is not looked at again.
    userFolderName_ = name;
}

}  // namespace engine
