// A store in a fresh writable folder, closed again after each test.
#pragma once
#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/store.h"
#include "temp_dir.h"

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::instance().setEcho(false);
        engine::Log::instance().clear();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::instance()->setWritablePath(dir.path());
    }
    void TearDown() override {
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
    }
    static engine::UserDefault& store() { return *engine::UserDefault::instance(); }
    // Closes the store as a process end does and opens it again.
    static engine::UserDefault& reopen() {
        engine::UserDefault::destroyInstance();
        return store();
    }
    std::string storePath() const { return dir.file("UserDefault.sqlite"); }

    testing_support::TempDir dir;
};
