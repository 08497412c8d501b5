// Apple XML property lists (particle descriptions, sprite sheets) read into a small value tree.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::plist {

struct Value {
    enum class Type { String, Real, Integer, Bool, Date, Data, Array, Dict };
    Type type = Type::String;
    std::string text;  // string, date, data: the element's text
    double number = 0;  // real, integer, bool (0/1)
    std::vector<Value> items;      // array; dict: the values
    std::vector<std::string> keys;  // dict: the keys, in file order, one per item

    const Value* find(const std::string& key) const;  // dict only; nullptr otherwise
    bool isDict() const { return type == Type::Dict; }
    bool isNumeric() const { return type == Type::Real || type == Type::Integer || type == Type::Bool; }
    // A dict member as a number: numeric values and strings holding a number; else the fallback.
    double numberAt(const std::string& key, double fallback) const;
    std::string stringAt(const std::string& key, const std::string& fallback = "") const;
    bool boolAt(const std::string& key, bool fallback) const;
};

// Parses the bytes of a plist. On failure returns nothing and sets `error`.
std::optional<Value> parse(const uint8_t* data, size_t size, std::string& error);

// "{x,y}" and "{{x,y},{w,h}}" as written in sprite sheets; false when malformed.
bool parsePoint(const std::string& s, float& x, float& y);
bool parseRect(const std::string& s, float& x, float& y, float& w, float& h);

}  // namespace engine::plist
