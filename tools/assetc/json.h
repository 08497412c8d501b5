// A small JSON reader for the asset sources: keeps the line of every value so that errors can
// point at the source, and keeps object members in file order.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace assetc {

struct JsonMember;

struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Json> items;                         // array
    std::vector<JsonMember> members;  // object, in file order
    int line = 0;

    bool isNumber() const { return type == Type::Number; }
    bool isString() const { return type == Type::String; }
    bool isArray() const { return type == Type::Array; }
    bool isObject() const { return type == Type::Object; }
    bool isBool() const { return type == Type::Bool; }
    const Json* find(const std::string& key) const;
};

struct JsonMember {
    std::string first;
    Json second;
};

// Errors carry "file:line: message".
struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Json parseJson(const std::string& text, const std::string& fileForErrors);
std::string readFile(const std::string& path);

}  // namespace assetc
