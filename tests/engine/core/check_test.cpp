// A failed requirement check names what failed and where, after the caller's own text.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/csb.h"
#include "engine/log.h"

namespace {

// The panel number a lenient caller goes on with.
int panelOrFirst(int k, int count) {
    // kCheckLine finds this line by counting back from its own, so the two lines must keep their
    // distance; anything put between them makes the expected text name the wrong line.
    return ENGINE_CHECK(k >= 1 && k <= count, "no work panel %d (1 to %d)", k, count) ? k : 1;
}
constexpr int kCheckLine = __LINE__ - 2;

// For k = 7 and count = 5 the caller's format gives the first part; the condition then appears
// exactly as the source spells it, so rewording the check means rewording this string.
const std::string kExpected = "no work panel 7 (1 to 5); check failed: k >= 1 && k <= count "
                              "(tests/engine/core/check_test.cpp:" + std::to_string(kCheckLine) + ")";

class CheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::instance().setEcho(false);
        engine::Log::instance().clear();
    }
    void TearDown() override {
        // Strictness is static state, so a test's choice would otherwise carry over into the next
        // one.
        engine::CSLoader::resetStrict();
        engine::Log::instance().clear();
    }
};

TEST_F(CheckTest, TheLineNamesTheConditionAndItsPlaceAfterTheCallersText) {
    engine::CSLoader::setStrict(false);
    EXPECT_EQ(panelOrFirst(3, 5), 3);
    EXPECT_TRUE(engine::Log::instance().lines().empty());
    EXPECT_EQ(panelOrFirst(7, 5), 1);
    EXPECT_EQ(engine::Log::instance().lines(), std::vector<std::string>{"E/engine: " + kExpected});
}

TEST_F(CheckTest, StrictModeThrowsTheSameText) {
    engine::CSLoader::setStrict(true);
    try {
        panelOrFirst(7, 5);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), kExpected);
    }
    EXPECT_EQ(engine::Log::instance().lines(), std::vector<std::string>{"E/engine: " + kExpected});
}

}  // namespace
