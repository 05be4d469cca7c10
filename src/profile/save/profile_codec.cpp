/*
 * Turns a profile and its payment marks into save-file bytes and back. One table, parallel to
 * member_names, gives each member's stored type and its place in DataInfo, and drives both
 * directions. encode writes a class record whose arrays follow as separate records, linked by id.
 * decode parses the bytes into an object graph, checks the class and its members against the
 * table, binds them by name and copies the values out, giving up with a reason at the first
 * mismatch.
 */
#include "profile/save/profile_codec.hpp"

#include <variant>

#include "profile/save/nrbf_reader.hpp"
#include "profile/save/nrbf_writer.hpp"

namespace profile_codec {
namespace {

using nrbf::BinaryType;
using nrbf::PrimitiveType;

// Ids as the common writers number them: one counter for objects and libraries.
constexpr std::int32_t root_id = 1;
constexpr std::int32_t library_id = 2;
constexpr std::int32_t tutorials_id = 3;
// Written only when there are marks. Ids must stay distinct, since a member reference finds its
// array by id alone.
constexpr std::int32_t marks_id = 4;

using Field = std::variant<bool DataInfo::*, int DataInfo::*, std::monostate>;  // monostate: Tutorials

// How one member is stored and which DataInfo field holds it. The pointer kind in `field` selects
// the bool or int path, so it has to agree with `primitive`.
struct Member {
    BinaryType type;
    PrimitiveType primitive;
    Field field;
};

// Entry i belongs to member_names[i], so reorder both together. Swapping just two Int32 entries
// here, such as MaxLevel and Golds, would pass the type checks and still exchange their values in
// files already saved.
const Member members[12] = {
    {BinaryType::Primitive, PrimitiveType::Boolean, &DataInfo::IAmNew},
    {BinaryType::Primitive, PrimitiveType::Boolean, &DataInfo::MusicOff},
    {BinaryType::Primitive, PrimitiveType::Boolean, &DataInfo::SoundOff},
    {BinaryType::Primitive, PrimitiveType::Int32, &DataInfo::currentArea},
    {BinaryType::Primitive, PrimitiveType::Int32, &DataInfo::CurrentLevel},
    {BinaryType::Primitive, PrimitiveType::Int32, &DataInfo::MaxLevel},
    {BinaryType::Primitive, PrimitiveType::Boolean, &DataInfo::UsedFreeWildCard},
    {BinaryType::Primitive, PrimitiveType::Int32, &DataInfo::Golds},
    {BinaryType::PrimitiveArray, PrimitiveType::Boolean, std::monostate{}},
    {BinaryType::Primitive, PrimitiveType::Int32, &DataInfo::timeBonusCoinBegin},
    {BinaryType::Primitive, PrimitiveType::Int32, &DataInfo::lastDailyBonusDate},
    {BinaryType::Primitive, PrimitiveType::Int32, &DataInfo::freeTick},
};

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string type_label(BinaryType type, PrimitiveType primitive) {
    std::string s(nrbf::binary_type_name(std::uint8_t(type)));
    if (type == BinaryType::Primitive || type == BinaryType::PrimitiveArray)
        s += " " + std::string(nrbf::primitive_type_name(std::uint8_t(primitive)));
    return s;
}

// Returns whether the bits are a legal Boolean, not the Boolean itself; callers compare with 1
// afterwards. On failure `what` opens the error text.
bool to_bool(std::uint64_t bits, std::string_view what, std::string& error) {
    if (bits > 1) {
        error = std::string(what) + ": Boolean byte " + std::to_string(bits) + " is neither 0 nor 1";
        return false;
    }
    return true;
}

}  // namespace

// The newline is the separator between marks in the file, so a mark must not contain one; the
// control check rules it out. Bytes are read as unsigned char because a signed char would make
// UTF-8 bytes from 0x80 up negative, and they would fail the 0x21 test.
bool valid_mark(std::string_view mark) {
    if (mark.empty() || mark.size() > max_mark_bytes) return false;
    for (unsigned char c : mark)
        if (c < 0x21 || c == 0x7f) return false;  // no spaces, no controls: one word per line
    return nrbf::is_valid_utf8(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(mark.data()), mark.size()));
}

std::vector<std::uint8_t> encode(const DataInfo& data, std::span<const std::string> marks) {
    nrbf::MemberDecl decls[13];
    for (int i = 0; i < 12; ++i) decls[i] = {member_names[i], members[i].type, members[i].primitive};
    decls[12] = {marks_member_name, BinaryType::PrimitiveArray, PrimitiveType::Byte};
    std::vector<std::uint8_t> lines;
    for (const auto& m : marks) {
        // Skipped without notice: decode refuses a whole file over one bad line, so writing it
        // would cost the player the profile.
        if (!valid_mark(m)) continue;
        lines.insert(lines.end(), m.begin(), m.end());
        lines.push_back('\n');
    }
    // Judged by the lines kept, not by the list passed in: if no mark was valid, the file takes
    // the twelve-member form.
    const bool with_marks = !lines.empty();

    nrbf::Writer w;
    w.header(root_id);
    w.library(library_id, library_name);
    // The span's length decides whether the thirteenth declaration is written. Its value must then
    // be written too, or the reader would take the next record for it.
    w.class_with_members_and_types(root_id, class_name, std::span(decls, with_marks ? 13 : 12), library_id);
    // Values carry no names, so they must follow the declared order exactly. `b` and `n` point at
    // member pointers: data.**b reads as data.*(*b).
    for (const auto& m : members) {
        if (auto b = std::get_if<bool DataInfo::*>(&m.field))
            w.boolean(data.**b);
        else if (auto n = std::get_if<int DataInfo::*>(&m.field))
            w.int32(data.**n);
        else
            w.member_reference(tutorials_id);
    }
    if (with_marks) w.member_reference(marks_id);
    // The arrays come after the last member value, because the class record holds only references
    // to them.
    w.array_single_primitive(tutorials_id, data.Tutorials);
    if (with_marks) w.array_single_bytes(marks_id, lines);
    w.message_end();
    return w.take();
}

// Returns a fresh DataInfo and never touches DataManager, so a refused file leaves the running
// profile as it was. `error` is written only on failure.
std::optional<DataInfo> decode(std::span<const std::uint8_t> bytes, std::string& error,
                               std::vector<std::string>* marks) {
    nrbf::Limits limits;
    limits.max_members = 32;
    // Room for the marks: one of full length takes 129 bytes with its newline, so the default cap
    // of 4096 would stop at 31 of them, while 65536 holds 508.
    limits.max_array_length = 64 * 1024;
    limits.max_objects = 32;
    nrbf::Error read_error;
    const auto graph = nrbf::read(bytes, read_error, limits);
    if (!graph) {
        error = read_error.describe();
        return std::nullopt;
    }

    const nrbf::ClassObject* root = graph->find_class(graph->root_id);
    if (!root) {
        error = "the root object is an array, not a DataInfo object";
        return std::nullopt;
    }
    const nrbf::ClassMetadata& meta = graph->metadata_of(*root);
    const std::string where = "at byte " + std::to_string(root->offset) + ": ";
    if (meta.name != class_name) {
        error = where + "the root object is of class " + quoted(meta.name) + ", not DataInfo";
        return std::nullopt;
    }
    // encode writes 12 members without marks and 13 with them.
    if (meta.members.size() != 12 && meta.members.size() != 13) {
        error = where + "class DataInfo has " + std::to_string(meta.members.size()) + " members, expected 12";
        return std::nullopt;
    }

    // Members are bound by name: the format lets a writer list them in any order.
    int slot[12];
    // slot[j] is the position in this file of table member j, and seen[j] tells whether it has
    // been found. If a file lists Golds first, slot[7] is 0.
    bool seen[12] = {};
    int marks_slot = -1;
    for (std::size_t i = 0; i < meta.members.size(); ++i) {
        const auto& m = meta.members[i];
        // Handled before the table search, which does not know this name and would refuse it as
        // unexpected.
        if (m.name == marks_member_name) {
            if (marks_slot >= 0) {
                error = where + "class DataInfo lists member " + quoted(m.name) + " twice";
                return std::nullopt;
            }
            if (m.type != BinaryType::PrimitiveArray || m.primitive != PrimitiveType::Byte) {
                error = where + "member " + quoted(m.name) + " is " + type_label(m.type, m.primitive) +
                        ", expected " + type_label(BinaryType::PrimitiveArray, PrimitiveType::Byte);
                return std::nullopt;
            }
            marks_slot = static_cast<int>(i);
            continue;
        }
        int j = 0;
        while (j < 12 && member_names[j] != m.name) ++j;
        if (j == 12) {
            error = where + "class DataInfo has an unexpected member " + quoted(m.name);
            return std::nullopt;
        }
        if (seen[j]) {
            error = where + "class DataInfo lists member " + quoted(m.name) + " twice";
            return std::nullopt;
        }
        // The value loop below relies on this check: it picks the variant alternative from the
        // table, not from the file, and std::get throws if the value is of another kind.
        if (m.type != members[j].type || m.primitive != members[j].primitive) {
            error = where + "member " + quoted(m.name) + " is " + type_label(m.type, m.primitive) +
                    ", expected " + type_label(members[j].type, members[j].primitive);
            return std::nullopt;
        }
        seen[j] = true;
        slot[j] = static_cast<int>(i);
    }

    DataInfo data;
    for (int j = 0; j < 12; ++j) {
        const std::string what = where + "member " + quoted(member_names[j]);
        const nrbf::Value& value = root->values[slot[j]];
        if (auto b = std::get_if<bool DataInfo::*>(&members[j].field)) {
            const auto bits = std::get<nrbf::Primitive>(value).bits;
            if (!to_bool(bits, what, error)) return std::nullopt;
            data.** b = bits == 1;
        } else if (auto n = std::get_if<int DataInfo::*>(&members[j].field)) {
            // The stored bits are zero-extended to 64, so -5 arrives as 4294967291; narrowing to
            // 32 bits and then making it signed gives -5 back.
            data.** n =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(std::get<nrbf::Primitive>(value).bits));
        } else if (auto ref = std::get_if<nrbf::Reference>(&value)) {
            // The reference is only an id, so the array's existence, item type and length are
            // checked here; the class record declared just the item type.
            const nrbf::PrimitiveArray* array = graph->find_array(ref->id);
            if (!array) {
                error = what + " refers to object " + std::to_string(ref->id) + ", which is not an array";
                return std::nullopt;
            }
            const std::string array_where = "at byte " + std::to_string(array->offset) + ": array " +
                                            std::to_string(array->id) + " of member 'Tutorials'";
            if (array->type != PrimitiveType::Boolean) {
                error = array_where + " holds " +
                        std::string(nrbf::primitive_type_name(std::uint8_t(array->type))) +
                        " items, expected Boolean";
                return std::nullopt;
            }
            if (array->items.size() != DataInfo::tutorial_count) {
                error = array_where + " has " + std::to_string(array->items.size()) + " items, expected 12";
                return std::nullopt;
            }
            for (std::size_t k = 0; k < DataInfo::tutorial_count; ++k) {
                if (!to_bool(array->items[k], array_where + " item " + std::to_string(k), error))
                    return std::nullopt;
                data.Tutorials[k] = array->items[k] == 1;
            }
        }
        // A null tutorial array (another writer's profile from before any tutorial) reads
        // as no tutorial done.
    }
    if (marks_slot < 0 && meta.members.size() == 13) {
        error = where + "class DataInfo has 13 members but no " + quoted(marks_member_name);
        return std::nullopt;
    }
    std::vector<std::string> read_marks;
    if (marks_slot >= 0) {
        const std::string what = where + "member " + quoted(marks_member_name);
        const nrbf::Value& value = root->values[static_cast<std::size_t>(marks_slot)];
        // A null value instead of a reference is accepted and means no marks.
        if (auto ref = std::get_if<nrbf::Reference>(&value)) {
            const nrbf::PrimitiveArray* array = graph->find_array(ref->id);
            if (!array || array->type != PrimitiveType::Byte) {
                error = what + " refers to object " + std::to_string(ref->id) + ", which is not a byte array";
                return std::nullopt;
            }
            std::string line;
            // Collects bytes up to each newline: "a\nb\n" yields the marks a and b. An empty line
            // is refused, since valid_mark rejects an empty string, while an empty array simply
            // yields none.
            for (std::uint64_t b : array->items) {
                if (b != '\n') {
                    line += static_cast<char>(b);
                    continue;
                }
                if (!valid_mark(line)) {
                    error = what + " holds a line that is not a payment mark";
                    return std::nullopt;
                }
                read_marks.push_back(std::move(line));
                // A moved-from string has an unspecified value, so it is cleared before the next
                // mark is collected.
                line.clear();
            }
            // Bytes left after the last newline mean a cut-off mark. Accepting it could record a
            // payment under the wrong key, so the file is refused.
            if (!line.empty()) {
                error = what + " does not end with a new line";
                return std::nullopt;
            }
        }
    }
    // Assigned only once everything has passed, so a failed decode leaves the caller's list
    // unchanged. On success the list is replaced, and a file without marks empties it.
    if (marks) *marks = std::move(read_marks);
    return data;
}

}  // namespace profile_codec
