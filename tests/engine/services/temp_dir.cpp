/*
 * Gives tests a throwaway folder each, and one more for the whole run: the environment registered
 * below points XDG_DATA_HOME at a TempDir before the first test and removes it after the last.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp writes the final name over the six X's, so it needs a mutable buffer.
    std::string pattern = (fs::temp_directory_path() / "engine-services-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    // With an error code remove_all does not throw, which a destructor must not do.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    const fs::path full = path_ + name;
    fs::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full.string();
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace testing_support

namespace {

// Keeps the default writable folder of this run out of the user's home.
class DataHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = std::make_unique<testing_support::TempDir>();
        setenv("XDG_DATA_HOME", home_->path().c_str(), 1);
    }
    void TearDown() override { home_.reset(); }

private:
    std::unique_ptr<testing_support::TempDir> home_;
};

// GoogleTest owns and deletes the environment.
[[maybe_unused]] auto* const g_dataHome = ::testing::AddGlobalTestEnvironment(new DataHomeEnvironment);

}  // namespace
