// The ads bridge against a real Java VM: one VM for the whole process, created before the tests.
#include <gtest/gtest.h>
#include <jni.h>

#include <thread>

#include "engine/engine.h"
#include "engine/jni_bridge.h"
#include "promotion/Root.h"

namespace {

JavaVM* g_vm = nullptr;
// Valid only on the thread that created the VM, so the helpers below must run on the main thread,
// where the tests run.
JNIEnv* g_env = nullptr;
const char* kActivity = JNI_TEST_ACTIVITY_CLASS;

bool createVM() {
    static std::string classPath = std::string("-Djava.class.path=") + JNI_TEST_JAR;
    // The options point into classPath's buffer. -Xrs makes the VM use fewer signals, and with
    // ignoreUnrecognized false an unknown option makes creation fail instead of being skipped.
    JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr}, {const_cast<char*>("-Xrs"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    return JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&g_env), &args) == JNI_OK;
}

jclass activity() { return g_env->FindClass(kActivity); }

// The tests use 0 for normal answers, 1 for a device id call that throws, 2 for one that returns
// null and 3 for a showAd that throws.
void setMode(int mode) {
    jclass cls = activity();
    g_env->SetStaticIntField(cls, g_env->GetStaticFieldID(cls, "mode", "I"), mode);
    g_env->DeleteLocalRef(cls);
}

// Returns what the Java side recorded, each call ended by ';', and leaves that record empty, so a
// second call gives only what came after the first. The characters are copied before they are
// released.
std::string takeCalls() {
    jclass cls = activity();
    auto text = static_cast<jstring>(
        g_env->CallStaticObjectMethod(cls, g_env->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;")));
    const char* chars = g_env->GetStringUTFChars(text, nullptr);
    std::string out = chars;
    g_env->ReleaseStringUTFChars(text, chars);
    g_env->DeleteLocalRef(text);
    g_env->DeleteLocalRef(cls);
    return out;
}

// The JVM keeps local references of this native thread alive until it returns to Java, which it
// never does here; a frame bounds what one test leaves behind.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(g_env->PushLocalFrame(64), 0);
        engine::JniBridge::setJavaVM(g_vm);
        engine::JniBridge::clearCalls();
        engine::Log::instance().setEcho(false);
        engine::Log::instance().clear();
        setMode(0);
        takeCalls();
        // Root asks for the device id when it is created, so each test starts without one; the
        // next instance() then makes the call under the mode set by the test.
        delete Root::RootObject;
        Root::RootObject = nullptr;
    }
    void TearDown() override {
        // Checked before the frame is popped, so a bridge call that forgot to clear its exception
        // fails the test that made it.
        EXPECT_FALSE(g_env->ExceptionCheck()) << "a Java exception was left pending";
        g_env->PopLocalFrame(nullptr);
    }
    static size_t errorLines(const std::string& word) {
        size_t n = 0;
        // Each comparison adds 0 or 1: a line counts when it starts with "E/" and contains the
        // word.
        for (const auto& line : engine::Log::instance().lines())
            n += line.rfind("E/", 0) == 0 && line.find(word) != std::string::npos;
        return n;
    }
};

}  // namespace

TEST_F(BridgeTest, RootCallsReachTheActivity) {
    Root* root = Root::instance();
    EXPECT_EQ(root->deviceId, "device-42");
    root->showAds(1);
    root->hideAds(1);
    root->loadAds(2);
    // getUniqueID comes first because creating Root makes that call, which is also why loadAd is
    // at index 3 below.
    EXPECT_EQ(takeCalls(), "getUniqueID;showAd:1;hideAd:1;loadAd:2;");
    const auto calls = engine::JniBridge::calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[3].method, "loadAd");
    EXPECT_EQ(calls[3].argument, 2);
    for (const auto& c : calls) EXPECT_TRUE(c.reached) << c.method;
}

TEST_F(BridgeTest, DeviceIdKeepsItsDefaultWhenTheActivityDoesNotAnswer) {
    struct Case {
        int mode;
        const char* name;
    };
    for (const Case c : {Case{1, "throws"}, Case{2, "returns null"}}) {
        SCOPED_TRACE(c.name);
        setMode(c.mode);
        delete Root::RootObject;
        Root::RootObject = nullptr;
        EXPECT_EQ(Root::instance()->deviceId, "1234567890");
        EXPECT_FALSE(g_env->ExceptionCheck());
    }
    // The log is not cleared between the two cases, so this single line is the total for both.
    EXPECT_EQ(errorLines("exception"), 1u) << "the throw is logged once, the null answer is not an error";
}

TEST_F(BridgeTest, AThrowingMethodIsClearedAndLogged) {
    // Set before Root exists, so the device id is also asked for in this mode; counting only lines
    // with "showAd" keeps the check to the one call.
    setMode(3);
    Root::instance()->showAds(1);
    EXPECT_FALSE(g_env->ExceptionCheck());
    EXPECT_EQ(errorLines("showAd"), 1u);
    const auto calls = engine::JniBridge::calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().method, "showAd");
    EXPECT_TRUE(calls.back().reached) << "the method was found; it threw";
}

TEST_F(BridgeTest, MissingMethodsAndClassesAreSilentForTheCaller) {
    std::string id = "1234567890";
    EXPECT_FALSE(engine::JniBridge::callStaticString("jnitest/BareActivity", "getUniqueID", id));
    EXPECT_EQ(id, "1234567890");
    EXPECT_FALSE(engine::JniBridge::callStaticVoidInt("jnitest/BareActivity", "hideAd", 1));
    EXPECT_FALSE(engine::JniBridge::callStaticVoidInt("no/such/Activity", "hideAd", 1));
    // Here the class exists and only the method name is wrong, unlike the missing class above.
    EXPECT_FALSE(engine::JniBridge::callStaticVoidInt(kActivity, "hideAd(wrong)", 1));
    // A failed JNI lookup leaves a Java exception pending, so the bridge has to clear it after
    // each of these four calls.
    EXPECT_FALSE(g_env->ExceptionCheck());
    EXPECT_EQ(errorLines("not found"), 4u);
    const auto calls = engine::JniBridge::calls();
    ASSERT_EQ(calls.size(), 4u);
    for (const auto& c : calls) EXPECT_FALSE(c.reached);
}

TEST_F(BridgeTest, CallsFromAnotherThreadAttachIt) {
    Root::instance();  // looks the activity up on this thread first
    // Drops the getUniqueID made by creating Root, leaving the worker's call alone in the record.
    takeCalls();
    std::thread worker([] { Root::instance()->showAds(7); });
    worker.join();
    EXPECT_EQ(takeCalls(), "showAd:7;");
}

TEST_F(BridgeTest, WithoutAVmEveryCallIsRecordedAndDoesNothing) {
    engine::JniBridge::setJavaVM(nullptr);
    Root* root = Root::instance();
    root->hideAds(1);
    EXPECT_EQ(root->deviceId, "1234567890");
    const auto calls = engine::JniBridge::calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "getUniqueID");
    EXPECT_EQ(calls[1].method, "hideAd");
    EXPECT_EQ(calls[1].argument, 1);
    EXPECT_FALSE(calls[1].reached);
    EXPECT_EQ(errorLines("no Java VM"), 2u);
    engine::JniBridge::setJavaVM(g_vm);
    // takeCalls uses g_env directly rather than the bridge, so the empty text shows that neither
    // call got through to Java.
    EXPECT_EQ(takeCalls(), "");
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (discovery at build time) needs no VM.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    // Must come before RUN_ALL_TESTS, as SetUp uses g_env at once; without a VM the run ends with
    // exit code 1 instead of crashing there.
    if (!createVM()) {
        std::fprintf(stderr, "cannot create a Java VM\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
