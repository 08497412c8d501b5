// Files: the resource root plus ordered search folders, and the writable folder.
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* instance();
    static void destroyInstance();

    // The resource root is always searched first.
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return root_; }
    // Folders relative to the root (or absolute), searched in order after it.
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Full path of the first match: the root, then each search folder; "" when none exists.
    // An absolute path that exists is returned as it is.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;

    // Ends with '/'; the folder is created when first asked for. Unless set, it is the per-user
    // folder: the program's folder name under $XDG_DATA_HOME, else ~/.local/share.
    const std::string& getWritablePath() const;
    void setWritablePath(const std::string& dir);
    // Whether `path` lies in the writable folder (set, or asked for, before): the game's own files
    // and downloads, as against the packaged assets.
    bool isInWritableFolder(const std::string& path) const;
    // The program's own folder name for its per-user folder, given before the writable path is
    // first asked for.
    void setUserFolderName(const std::string& name);

private:
    FileUtils();
    std::string root_;
    std::vector<std::string> searchPaths_;
    std::string userFolderName_;
    mutable std::string writable_;  // "" until set or first asked for
    mutable std::mutex writableMutex_;
    mutable bool writableMade_ = false;
};

}  // namespace engine
