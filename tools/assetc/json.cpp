/*
 * Turns JSON text into a tree of Json values by recursive descent. parseJson runs one Parser over
 * the text: value() picks a reader by the first character, and the readers for objects and arrays
 * call value() again for what they contain. All of them share one read position and one line
 * counter. The first error throws SourceError with file and line, so a caller gets either the
 * whole tree or none.
 */
#include "json.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace assetc {
namespace {

class Parser {
public:
    // Keeps references only, so the text and the file name must outlive the parser; parseJson uses
    // it up within one expression.
    Parser(const std::string& text, const std::string& file) : s_(text), file_(file) {}

    Json document() {
        Json v = value(0);
        skipSpace();
        if (pos_ != s_.size()) fail("unexpected text after the JSON value");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& message) const {
        throw SourceError(file_ + ":" + std::to_string(line_) + ": " + message);
    }

    // The line counter moves only here, one step for each line break between tokens.
    void skipSpace() {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\n') ++line_;
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++pos_;
        }
    }

    char peek() {
        skipSpace();
        if (pos_ >= s_.size()) fail("unexpected end of file");
        return s_[pos_];
    }

    void expect(char c) {
        if (peek() != c) fail(std::string("expected '") + c + "'");
        ++pos_;
    }

    Json value(int depth) {
        // The outermost value has depth 0. The limit bounds the recursion, so endless brackets end
        // in an error and not in an exhausted stack.
        if (depth > 200) fail("nested too deep");
        Json v;
        const char c = peek();
        // Taken after peek() has skipped the space and before the value is read, so an object
        // spanning many lines carries the line of its opening brace.
        v.line = line_;
        if (c == '{') readObject(v, depth);
        else if (c == '[') readArray(v, depth);
        else if (c == '"') readString(v);
        else if (!readLiteral(v)) readNumber(v);
        return v;
    }

    // Objects and arrays alike: comma-separated elements from the opening bracket up to `close`.
    template <class ReadElement>
    void readElements(char close, ReadElement readElement) {
        ++pos_;  // the opening bracket
        // The empty case is settled before the loop, because after a comma another element is
        // required: "[1,]" sends "]" to value(), which fails.
        if (peek() == close) {
            ++pos_;
            return;
        }
        for (;;) {
            readElement();
            if (peek() != ',') break;
            ++pos_;
        }
        expect(close);
    }

    void readObject(Json& v, int depth) {
        v.type = Json::Type::Object;
        readElements('}', [&] {
            if (peek() != '"') fail("expected a key in quotes");
            std::string key = str();
            // Refusing a repeated key keeps find() unambiguous, as it returns the first match.
            for (const auto& m : v.members)
                if (m.first == key) fail("key \"" + key + "\" given twice");
            expect(':');
            Json member = value(depth + 1);
            v.members.push_back(JsonMember{std::move(key), std::move(member)});
        });
    }

    void readArray(Json& v, int depth) {
        v.type = Json::Type::Array;
        readElements(']', [&] { v.items.push_back(value(depth + 1)); });
    }

    void readString(Json& v) {
        v.type = Json::Type::String;
        v.string = str();
    }

    // true, false or null (which leaves the value's type null); false when none of them stands here.
    bool readLiteral(Json& v) {
        // compare() stops at the end of the text, so a short remainder is unequal and not read
        // past. What follows the word is left to the caller: in "[truex]" the "x" fails where "]"
        // is expected.
        if (s_.compare(pos_, 4, "true") == 0 || s_.compare(pos_, 5, "false") == 0) {
            v.type = Json::Type::Bool;
            v.boolean = s_[pos_] == 't';
            pos_ += v.boolean ? 4 : 5;
            return true;
        }
        if (s_.compare(pos_, 4, "null") == 0) {
            pos_ += 4;
            return true;
        }
        return false;
    }

    // Gathers every character a number may contain, then requires from_chars to use them all.
    // "1e5" gives 100000; "1-2" fails because parsing stops at the minus. An empty run means that
    // no kind of value starts here.
    void readNumber(Json& v) {
        v.type = Json::Type::Number;
        size_t end = pos_;
        while (end < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[end])) || s_[end] == '-' || s_[end] == '+' ||
                                   s_[end] == '.' || s_[end] == 'e' || s_[end] == 'E'))
            ++end;
        auto [ptr, ec] = std::from_chars(s_.data() + pos_, s_.data() + end, v.number);
        if (ec != std::errc() || ptr != s_.data() + end || end == pos_) fail("expected a value");
        pos_ = end;
    }

    std::string str() {
        ++pos_;  // opening quote
        std::string out;
        while (pos_ < s_.size() && s_[pos_] != '"') {
            char c = s_[pos_++];
            if (c == '\n') fail("line break inside a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character leaves the loop and is reported below as an
            // unterminated string.
            if (pos_ >= s_.size()) break;
            const char e = s_[pos_++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    // Checked first because from_chars is handed a range of four characters. The
                    // test after it demands that all four are hex digits.
                    if (pos_ + 4 > s_.size()) fail("bad \\u escape");
                    unsigned code = 0;
                    auto [p, ec] = std::from_chars(s_.data() + pos_, s_.data() + pos_ + 4, code, 16);
                    if (ec != std::errc() || p != s_.data() + pos_ + 4) fail("bad \\u escape");
                    pos_ += 4;
                    if (code < 0x80) {
                        out += char(code);
                    } else if (code < 0x800) {
                        out += char(0xC0 | (code >> 6));
                        out += char(0x80 | (code & 0x3F));
                    } else {
                        out += char(0xE0 | (code >> 12));
                        out += char(0x80 | ((code >> 6) & 0x3F));
                        out += char(0x80 | (code & 0x3F));
                    }
                    break;
                }
                default: out += e;
            }
        }
        if (pos_ >= s_.size()) fail("unterminated string");
        ++pos_;
        return out;
    }

    const std::string& s_;
    const std::string& file_;
    size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

// Returns null for a missing key and for values that are not objects, whose member list is empty.
// The pointer holds only as long as this value lives and its members are unchanged.
const Json* Json::find(const std::string& key) const {
    for (const auto& m : members)
        if (m.first == key) return &m.second;
    return nullptr;
}

Json parseJson(const std::string& text, const std::string& fileForErrors) {
    return Parser(text, fileForErrors).document();
}

// Binary mode keeps the bytes as they are. An empty file gives an empty string, which parseJson
// refuses with "unexpected end of file".
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError(path + ": cannot be read");
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace assetc
