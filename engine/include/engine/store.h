// The persistent key-value store: bool, int and string values under string keys, a default at
// every read, kept in an SQLite file (WAL) in the writable folder. Safe from any thread; a write
// that has returned survives a killed process (WAL with synchronous=NORMAL: the commit is in the
// OS's hands when the call returns; only a power cut could lose the latest writes). A file that is
// not a store of ours is logged, renamed to "<file>.corrupt" and replaced by an empty store. One run
// of the game owns the file at a time (a lock beside it, "<file>-lock", held until the store closes
// or the process ends). A file that another run owns, or that cannot be written (read-only, or in a
// folder that cannot be written), is read into memory: its values are there and this run's writes
// last until the process ends. A large batch is applied to the file from a thread of the store's own
// after it returns (it is stored whole before), and the writes after it wait in the same queue;
// every read sees them at once.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UserDefault {
public:
    // Opened lazily at "<writable folder>/UserDefault.sqlite".
    static UserDefault* instance();
    static void destroyInstance();  // closes the file (process end)

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setStringForKey(const std::string& key, const std::string& value);
    // Strings for one call of setStringsForKeys, kept in one buffer rather than as two strings a key.
    class Strings {
    public:
        void add(std::string_view key, std::string_view value);
        size_t size() const { return offsets_.size(); }

    private:
        friend class UserDefault;
        std::string bytes_;
        std::vector<uint32_t> offsets_;  // where each key's record starts in bytes_
    };
    // Many strings in one call, as if set one after the other in this order (a key given twice keeps
    // its last value): they land whole or not at all, within the caller's transaction if one lives.
    void setStringsForKeys(const Strings& strings);
    bool hasKey(const std::string& key);
    // Returns once every queued write is applied to the file's table, as a check reading the file
    // itself needs (the writes are durable without it). A transaction's own writes wait for its end.
    void waitForQueuedWrites();
    void flush() {}  // every write is durable when it returns (a transaction's when it ends)

    // While one lives, this thread's writes go into one transaction that lands whole when the
    // outermost one ends, or not at all if the process dies first; other threads' calls wait.
    class Transaction {
    public:
        explicit Transaction(UserDefault& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        UserDefault& store_;
    };

    struct Entry {
        std::string key, type, text;  // type: "bool", "int" or "string"; text as written by dumps
    };
    std::vector<Entry> entries();  // sorted by key; the state of one moment, queued writes included
    // The value as checks write it: "true"/"false", a decimal, the string; "-" when never written.
    std::string valueAsText(const std::string& key);
    const std::string& path() const;

    ~UserDefault();

private:
    explicit UserDefault(std::string path);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
