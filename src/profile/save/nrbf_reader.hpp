#pragma once
// Reads a .NET remoting binary stream into a small object graph: class objects with their
// member values and single-dimension primitive arrays. Only the record kinds a standard writer
// uses for plain classes of primitives and primitive arrays are understood; anything else is
// refused with a reason. Bounds are checked before every read and every allocation is capped,
// so any input, however damaged, ends in a graph or an error.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "profile/save/nrbf.hpp"

namespace nrbf {

struct Limits {
    std::size_t max_name_bytes = 256;  // class, member and type names
    std::size_t max_library_name_bytes = 1024;
    std::int32_t max_members = 64;
    std::int32_t max_array_length = 4096;
    std::size_t max_objects = 64;  // libraries, classes and arrays together
};

// A primitive value as stored: little-endian bits, zero-extended to 64.
struct Primitive {
    PrimitiveType type{};
    std::uint64_t bits = 0;
};
struct Reference {
    std::int32_t id = 0;
};
struct Null {};
using Value = std::variant<Null, Primitive, Reference>;

struct MemberInfo {
    std::string name;
    BinaryType type{};
    PrimitiveType primitive{};  // Primitive and PrimitiveArray members
    std::string type_name;      // SystemClass and Class members
};

struct ClassMetadata {
    std::string name;
    std::optional<std::int32_t> library_id;  // none: a class of the system library
    std::vector<MemberInfo> members;
};

struct ClassObject {
    std::int32_t id = 0;
    std::size_t metadata = 0;   // index into Graph::metadata
    std::vector<Value> values;  // one per member, in member order
    std::size_t offset = 0;     // where its record starts
};

struct PrimitiveArray {
    std::int32_t id = 0;
    PrimitiveType type{};
    std::vector<std::uint64_t> items;
    std::size_t offset = 0;
};

struct Graph {
    std::int32_t root_id = 0;
    std::map<std::int32_t, std::string> libraries;
    std::vector<ClassMetadata> metadata;
    std::vector<ClassObject> classes;
    std::vector<PrimitiveArray> arrays;

    const ClassObject* find_class(std::int32_t id) const;
    const PrimitiveArray* find_array(std::int32_t id) const;
    const ClassMetadata& metadata_of(const ClassObject& object) const { return metadata.at(object.metadata); }
};

struct Error {
    std::size_t offset = 0;
    std::string message;
    // "at byte N: message"
    std::string describe() const;
};

std::optional<Graph> read(std::span<const std::uint8_t> bytes, Error& error, const Limits& limits = {});

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::span<const std::uint8_t> bytes);

}  // namespace nrbf
