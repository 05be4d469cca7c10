#pragma once
// Writes the records of a .NET remoting binary stream, one call per record or value.
// The caller is responsible for the order of records and for the member values matching the
// member types it declared.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "profile/save/nrbf.hpp"

namespace nrbf {

struct MemberDecl {
    std::string_view name;
    BinaryType type;
    PrimitiveType primitive;  // for Primitive and PrimitiveArray members
};

class Writer {
  public:
    void header(std::int32_t root_id, std::int32_t header_id = -1);
    void library(std::int32_t id, std::string_view name);
    // Only Primitive and PrimitiveArray members are supported.
    void class_with_members_and_types(std::int32_t id, std::string_view name,
                                      std::span<const MemberDecl> members, std::int32_t library_id);
    void boolean(bool value);
    void int32(std::int32_t value);
    void member_reference(std::int32_t id);
    void object_null();
    void array_single_primitive(std::int32_t id, std::span<const bool> items);
    void array_single_bytes(std::int32_t id, std::span<const std::uint8_t> items);
    void message_end();

    void string(std::string_view s);  // length-prefixed
    void byte(std::uint8_t b) { out_.push_back(b); }

    const std::vector<std::uint8_t>& bytes() const { return out_; }
    std::vector<std::uint8_t> take() { return std::move(out_); }

  private:
    std::vector<std::uint8_t> out_;
};

}  // namespace nrbf
