/*
 * Appends stream records to one growing byte buffer, each built from the int32, string, boolean
 * and byte primitives. Record order is not checked here: header opens the stream, a class record
 * must be followed at once by its member values in declared order, and message_end closes it.
 */
#include "profile/save/nrbf_writer.hpp"

#include <cassert>

namespace nrbf {

// Shifting an unsigned copy gives little-endian bytes whatever the host's byte order: 300 goes out
// as 2C 01 00 00, -1 as FF FF FF FF.
void Writer::int32(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k) out_.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

void Writer::boolean(bool value) { out_.push_back(value ? 1 : 0); }

void Writer::string(std::string_view s) {
    assert(s.size() <= 0x7FFFFFFF);
    auto length = static_cast<std::uint32_t>(s.size());
    // Seven bits per byte, lowest first, with the top bit set while more follow: length 300
    // becomes AC 02. An empty string is the single byte 0.
    while (length >= 0x80) {
        out_.push_back(static_cast<std::uint8_t>(length | 0x80));
        length >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(length));
    out_.insert(out_.end(), s.begin(), s.end());
}

void Writer::header(std::int32_t root_id, std::int32_t header_id) {
    byte(std::uint8_t(RecordType::SerializedStreamHeader));
    int32(root_id);
    int32(header_id);
    int32(1);  // major version
    int32(0);  // minor version
}

void Writer::library(std::int32_t id, std::string_view name) {
    byte(std::uint8_t(RecordType::BinaryLibrary));
    int32(id);
    string(name);
}

void Writer::class_with_members_and_types(std::int32_t id, std::string_view name,
                                          std::span<const MemberDecl> members, std::int32_t library_id) {
    byte(std::uint8_t(RecordType::ClassWithMembersAndTypes));
    int32(id);
    string(name);
    int32(static_cast<std::int32_t>(members.size()));
    // Names, types and extra type info go out as three separate runs, not grouped per member.
    for (const auto& m : members) string(m.name);
    for (const auto& m : members) byte(std::uint8_t(m.type));
    for (const auto& m : members) {
        // Other kinds carry a different payload here, or none, so a primitive code would misalign
        // all that follows.
        assert(m.type == BinaryType::Primitive || m.type == BinaryType::PrimitiveArray);
        byte(std::uint8_t(m.primitive));
    }
    int32(library_id);
}

void Writer::member_reference(std::int32_t id) {
    byte(std::uint8_t(RecordType::MemberReference));
    int32(id);
}

void Writer::object_null() { byte(std::uint8_t(RecordType::ObjectNull)); }

void Writer::array_single_primitive(std::int32_t id, std::span<const bool> items) {
    byte(std::uint8_t(RecordType::ArraySinglePrimitive));
    int32(id);
    int32(static_cast<std::int32_t>(items.size()));
    byte(std::uint8_t(PrimitiveType::Boolean));
    for (bool b : items) boolean(b);
}

void Writer::array_single_bytes(std::int32_t id, std::span<const std::uint8_t> items) {
    byte(std::uint8_t(RecordType::ArraySinglePrimitive));
    int32(id);
    int32(static_cast<std::int32_t>(items.size()));
    byte(std::uint8_t(PrimitiveType::Byte));
    out_.insert(out_.end(), items.begin(), items.end());
}

void Writer::message_end() { byte(std::uint8_t(RecordType::MessageEnd)); }

}  // namespace nrbf
