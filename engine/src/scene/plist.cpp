/*
 * Turns an XML property list into a tree of Value nodes and offers forgiving lookups on it. parse
 * loads the XML and hands the first element inside plist to convert, which recurses through arrays
 * and, by way of convertDict, through dicts. The first problem stops the conversion: its message
 * goes into error and false travels up to parse, which discards the partial tree. The lookups on
 * Value report no errors and return the caller's fallback instead. Two further functions read
 * points and rectangles from brace strings.
 */
#include "plist.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstring>

namespace engine::plist {
namespace {

// Deeper nesting than this is no real plist; refusing it keeps the recursion bounded.
constexpr int kMaxDepth = 32;

// Accepts the text only if all of it, apart from surrounding whitespace, is one finite number: "
// 12 " passes, "12px" and an empty string fail. out may have been written even when the result is
// false.
bool parseNumber(const char* s, double& out) {
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') ++s;
    // from_chars does not accept a leading plus sign.
    if (*s == '+') ++s;
    const char* end = s + std::strlen(s);
    while (end > s && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r')) --end;
    auto [ptr, ec] = std::from_chars(s, end, out);
    // from_chars also reads "inf" and "nan", which the last test turns away.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool convert(const pugi::xml_node& node, Value& out, int depth, std::string& error);

// Expects key and value elements in turn and stores them at the same index of keys and items.
bool convertDict(const pugi::xml_node& node, Value& out, int depth, std::string& error) {
    out.type = Value::Type::Dict;
    std::string pendingKey;
    // A separate flag, because an empty key is allowed and pendingKey alone could not tell it from
    // no key.
    bool haveKey = false;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (std::strcmp(child.name(), "key") == 0) {
            if (haveKey) {
                error = "key \"" + pendingKey + "\" has no value";
                return false;
            }
            pendingKey = child.text().get();
            haveKey = true;
            continue;
        }
        if (!haveKey) {
            error = std::string("<") + child.name() + "> without a key in a dict";
            return false;
        }
        Value v;
        if (!convert(child, v, depth + 1, error)) return false;
        // Pushed only after the value converted, so the two arrays grow together.
        out.keys.push_back(std::move(pendingKey));
        out.items.push_back(std::move(v));
        pendingKey.clear();
        haveKey = false;
    }
    // Catches a key at the very end of the dict, which the check inside the loop cannot see.
    if (haveKey) {
        error = "key \"" + pendingKey + "\" has no value";
        return false;
    }
    return true;
}

bool convert(const pugi::xml_node& node, Value& out, int depth, std::string& error) {
    // The top element has depth 0, so depth 32 is still accepted and 33 is refused.
    if (depth > kMaxDepth) {
        error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0) return convertDict(node, out, depth, error);
    if (std::strcmp(name, "array") == 0) {
        out.type = Value::Type::Array;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            Value v;
            if (!convert(child, v, depth + 1, error)) return false;
            out.items.push_back(std::move(v));
        }
        return true;
    }
    if (std::strcmp(name, "real") == 0 || std::strcmp(name, "integer") == 0) {
        // Only two names get here, so the first letter tells them apart. Both kinds are stored as
        // a double, which is exact for integers up to 2^53.
        out.type = name[0] == 'r' ? Value::Type::Real : Value::Type::Integer;
        if (!parseNumber(node.text().get(), out.number)) {
            error = std::string("bad number \"") + node.text().get() + "\"";
            return false;
        }
        return true;
    }
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        out.type = Value::Type::Bool;
        out.number = name[0] == 't' ? 1 : 0;
        return true;
    }
    // Dates and data stay as the text in the file; nothing is decoded here.
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 || std::strcmp(name, "data") == 0) {
        out.type = name[0] == 's'                  ? Value::Type::String
                   : std::strcmp(name, "date") == 0 ? Value::Type::Date
                                                    : Value::Type::Data;
        out.text = node.text().get();
        return true;
    }
    // A key element placed directly in an array ends up here as well.
    error = std::string("unknown element <") + name + ">";
    return false;
}

}  // namespace

// A linear search in which the first of several equal keys wins. The pointer leads into items, so
// it is good only while this Value lives unchanged.
const Value* Value::find(const std::string& key) const {
    if (type != Type::Dict) return nullptr;
    for (size_t i = 0; i < keys.size() && i < items.size(); ++i)
        if (keys[i] == key) return &items[i];
    return nullptr;
}

// Text is accepted when it is a whole number string: "12" gives 12, "12px" gives the fallback.
double Value::numberAt(const std::string& key, double fallback) const {
    const Value* v = find(key);
    if (!v) return fallback;
    if (v->isNumeric()) return v->number;
    double d = 0;
    if (v->type == Type::String && parseNumber(v->text.c_str(), d)) return d;
    return fallback;
}

std::string Value::stringAt(const std::string& key, const std::string& fallback) const {
    const Value* v = find(key);
    return v && v->type == Type::String ? v->text : fallback;
}

// Text is not interpreted: a string "true" gives the fallback.
bool Value::boolAt(const std::string& key, bool fallback) const {
    const Value* v = find(key);
    return v && v->isNumeric() ? v->number != 0 : fallback;
}

// error is written on failure only, so the caller should pass it in empty if it tests it
// afterwards.
std::optional<Value> parse(const uint8_t* data, size_t size, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        error = std::string("not XML: ") + result.description() + " at byte " + std::to_string(result.offset);
        return std::nullopt;
    }
    pugi::xml_node top = doc.child("plist");
    if (!top) {
        error = "no <plist> element";
        return std::nullopt;
    }
    pugi::xml_node first;
    // Skips comments to reach the first element; any later siblings are ignored.
    for (pugi::xml_node child = top.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) {
            first = child;
            break;
        }
    if (!first) {
        error = "empty <plist>";
        return std::nullopt;
    }
    Value v;
    if (!convert(first, v, 0, error)) return std::nullopt;
    return v;
}

namespace {
// Reads the numbers of a brace string in order, ignoring braces and spaces.
bool readNumbers(const std::string& s, float* out, int count) {
    int n = 0;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '{' || c == '}' || c == ',' || c == ' ') {
            ++i;
            continue;
        }
        // s[i] is no separator here, so the scan moves at least one character and the outer loop
        // always advances.
        size_t j = i;
        while (j < s.size() && s[j] != ',' && s[j] != '}' && s[j] != '{' && s[j] != ' ') ++j;
        double d = 0;
        // Checking n first rejects a surplus number before it could be written past the end of
        // out.
        if (n >= count || !parseNumber(s.substr(i, j - i).c_str(), d)) return false;
        out[n++] = float(d);
        i = j;
    }
    return n == count;
}
}  // namespace

// Reads into a local array first, so x and y keep their values when the string is refused.
bool parsePoint(const std::string& s, float& x, float& y) {
    float v[2];
    if (!readNumbers(s, v, 2)) return false;
    x = v[0];
    y = v[1];
    return true;
}

// "{{1,2},{30,40}}" gives x 1, y 2, w 30, h 40. Only the count and order of the numbers matter,
// not how the braces nest.
bool parseRect(const std::string& s, float& x, float& y, float& w, float& h) {
    float v[4];
    if (!readNumbers(s, v, 4)) return false;
    x = v[0];
    y = v[1];
    w = v[2];
    h = v[3];
    return true;
}

}  // namespace engine::plist
