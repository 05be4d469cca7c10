/*
 * Reads a .NET binary serialization stream into a flat Graph of classes, arrays and libraries,
 * treating its bytes as unchecked input. The parser moves one position forward through the header
 * and then record after record until MessageEnd, with class metadata kept aside so that later
 * records can reuse it. References are only collected on the way and are checked against the known
 * ids at the end, since an object may come after the reference to it. The first failure stores its
 * offset and message, and false then travels up to the caller, who gets no partial graph.
 */
#include "profile/save/nrbf_reader.hpp"

#include <set>
#include <string_view>
#include <utility>

namespace nrbf {

// A linear search that gives null for an unknown id. The pointer leads into the vector, so it is
// good only until classes is changed or the Graph goes away.
const ClassObject* Graph::find_class(std::int32_t id) const {
    for (const auto& c : classes)
        if (c.id == id) return &c;
    return nullptr;
}

const PrimitiveArray* Graph::find_array(std::int32_t id) const {
    for (const auto& a : arrays)
        if (a.id == id) return &a;
    return nullptr;
}

std::string Error::describe() const { return "at byte " + std::to_string(offset) + ": " + message; }

// Decodes each sequence to its code point, as checking the bit patterns alone would let through
// overlong forms, surrogates and values above 0x10FFFF. An empty span is valid.
bool is_valid_utf8(std::span<const std::uint8_t> s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::uint8_t b = s[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        // The number of continuation bytes after the lead byte, which also indexes the table of
        // minimum values below.
        std::size_t n;
        std::uint32_t cp;
        if ((b & 0xE0) == 0xC0) {
            n = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            n = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            n = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        // Must come before the bytes are indexed. As i is below the size, the subtraction cannot
        // wrap.
        if (s.size() - i - 1 < n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The smallest code point that needs n continuation bytes. C0 80 decodes to 0, which is
        // below 0x80, so it is refused as overlong; ED A0 80 decodes to 0xD800 and is refused as a
        // surrogate.
        static constexpr std::uint32_t min_for_length[] = {0, 0x80, 0x800, 0x10000};
        if (cp < min_for_length[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

namespace {

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string record_label(std::uint8_t code) {
    return std::string(record_type_name(code)) + " (code " + std::to_string(code) + ")";
}

// Tells only whether the code is defined. Null (17) and String (18) pass, so callers have to turn
// them away where they make no sense.
bool valid_primitive_code(std::uint8_t code) { return code >= 1 && code <= 18 && code != 4; }

// Parses one stream. Limits and the error are held by reference and the data as a view, so all
// three must outlive the parser.
class Parser {
  public:
    Parser(std::span<const std::uint8_t> data, const Limits& limits, Error& error)
        : data_(data), limits_(limits), error_(error) {}

    // The order matters: the final check needs the complete set of ids. The graph is moved out, so
    // a parser can be run only once.
    std::optional<Graph> run() {
        if (!header() || !records() || !finish()) return std::nullopt;
        return std::move(graph_);
    }

  private:
    // Returns false so that a caller can record the error and leave in one statement.
    bool fail(std::size_t at, std::string message) {
        error_ = Error{at, std::move(message)};
        return false;
    }

    std::size_t left() const { return data_.size() - pos_; }

    // Compares with what is left instead of adding n to the position, so a huge n cannot overflow.
    // It does not move the position.
    bool need(std::size_t n, std::string_view what) {
        if (left() >= n) return true;
        return fail(pos_, "truncated: " + std::string(what) + " needs " + std::to_string(n) + " bytes, " +
                              std::to_string(left()) + " left");
    }

    bool u8(std::uint8_t& out, std::string_view what) {
        if (!need(1, what)) return false;
        out = data_[pos_++];
        return true;
    }

    // Puts the bytes together low byte first, whatever the byte order of the host: 2C 01 00 00
    // gives 300. The size may be at most 8, as a larger one would shift past the 64 bits. On
    // failure the position stays where it was.
    bool bits(std::size_t size, std::uint64_t& out, std::string_view what) {
        if (!need(size, what)) return false;
        out = 0;
        for (std::size_t k = 0; k < size; ++k) out |= std::uint64_t(data_[pos_ + k]) << (8 * k);
        pos_ += size;
        return true;
    }

    bool i32(std::int32_t& out, std::string_view what) {
        std::uint64_t v;
        if (!bits(4, v, what)) return false;
        // Narrowing to unsigned first keeps the bit pattern, so FF FF FF FF becomes -1.
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return true;
    }

    // Length-prefixed UTF-8 string: 1 to 5 length bytes, 7 bits each, low group first.
    bool string(std::string& out, std::size_t cap, std::string_view what) {
        // Errors about the length point at the start of the prefix. As an example, the prefix AC
        // 02 gives 44 + (2 << 7) = 300.
        const std::size_t at = pos_;
        std::uint32_t length = 0;
        for (int k = 0;; ++k) {
            std::uint8_t b;
            if (!u8(b, what)) return false;
            // Four bytes have filled 28 bits, so the fifth may add only three more, which keeps
            // the length within 2^31 - 1. The mask also covers the continuation bit, so a sixth
            // length byte is refused.
            if (k == 4) {
                if (b & 0xF8) return fail(at, std::string(what) + ": string length prefix is out of range");
                length |= std::uint32_t(b) << 28;
                break;
            }
            length |= std::uint32_t(b & 0x7F) << (7 * k);
            if (!(b & 0x80)) break;
        }
        // The cap and the remaining bytes are both checked before anything is copied, so a false
        // length cannot cause a large allocation.
        if (length > cap)
            return fail(at, std::string(what) + ": string of " + std::to_string(length) +
                                " bytes is longer than the " + std::to_string(cap) + " allowed");
        if (!need(length, what)) return false;
        const auto bytes = data_.subspan(pos_, length);
        if (!is_valid_utf8(bytes)) return fail(pos_, std::string(what) + ": string is not valid UTF-8");
        out.assign(bytes.begin(), bytes.end());
        pos_ += length;
        return true;
    }

    // Counts libraries along with classes and arrays. Exactly max_objects are accepted; the next
    // one fails.
    bool count_object(std::size_t at) {
        if (++objects_ > limits_.max_objects)
            return fail(at, "more than " + std::to_string(limits_.max_objects) + " objects in the stream");
        return true;
    }

    // Classes and arrays share one set of ids, so an id names at most one object. Negative ids are
    // accepted here, though values takes references to positive ids only.
    bool claim_object_id(std::int32_t id, std::size_t at, std::string_view record) {
        if (id == 0) return fail(at, std::string(record) + ": object id 0");
        if (!object_ids_.insert(id).second)
            return fail(at, std::string(record) + ": object id " + std::to_string(id) + " is used twice");
        return true;
    }

    // The header is 17 bytes: the code at 0, then four 32-bit numbers at 1, 5, 9 and 13. That is
    // where the fixed offsets 1 (root id) and 9 (major version) in the messages come from.
    bool header() {
        std::uint8_t code;
        if (!u8(code, "stream header")) return false;
        if (code != std::uint8_t(RecordType::SerializedStreamHeader))
            return fail(0, "not a serialized stream: first record is " + record_label(code));
        std::int32_t header_id, major, minor;
        if (!i32(graph_.root_id, "stream header") || !i32(header_id, "stream header") ||
            !i32(major, "stream header") || !i32(minor, "stream header"))
            return false;
        // The header id carries nothing and must be ignored.
        if (major != 1 || minor != 0)
            return fail(9,
                        "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        if (graph_.root_id == 0) return fail(1, "stream header names no root object");
        return true;
    }

    // Each handler gets the offset of its record code and must consume the whole record, since the
    // next byte is taken as the code of the following one. MessageEnd is the one way to succeed,
    // and it has to be the last byte.
    bool records() {
        for (;;) {
            const std::size_t at = pos_;
            if (left() == 0) return fail(at, "truncated: the stream ends without MessageEnd");
            const std::uint8_t code = data_[pos_++];
            bool ok;
            switch (RecordType(code)) {
                case RecordType::MessageEnd:
                    if (left() != 0) return fail(pos_, std::to_string(left()) + " bytes follow MessageEnd");
                    return true;
                case RecordType::BinaryLibrary:
                    ok = library(at);
                    break;
                case RecordType::ClassWithMembersAndTypes:
                    ok = class_with_types(at, false);
                    break;
                case RecordType::SystemClassWithMembersAndTypes:
                    ok = class_with_types(at, true);
                    break;
                case RecordType::ClassWithId:
                    ok = class_with_id(at);
                    break;
                case RecordType::ArraySinglePrimitive:
                    ok = array_single_primitive(at);
                    break;
                case RecordType::BinaryArray:
                    ok = binary_array(at);
                    break;
                // Without member types the widths of the values are unknown, so the start of the
                // next record could not be found either.
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembers:
                    return fail(at, record_label(code) + " carries no member types and cannot be read");
                case RecordType::SerializedStreamHeader:
                    return fail(at, "a second stream header");
                case RecordType::MemberPrimitiveTyped:
                case RecordType::MemberReference:
                case RecordType::ObjectNull:
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple:
                    return fail(at, record_label(code) + " outside a class or array");
                case RecordType::BinaryObjectString:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString:
                case RecordType::MethodCall:
                case RecordType::MethodReturn:
                    return fail(at, record_label(code) + " is not supported");
                default:
                    return fail(at, "undefined record type code " + std::to_string(code));
            }
            if (!ok) return false;
        }
    }

    // Runs after the last record because references may point forward. The root has to be a class
    // or an array; the id of a library does not count.
    bool finish() {
        if (!graph_.find_class(graph_.root_id) && !graph_.find_array(graph_.root_id))
            return fail(1, "root object " + std::to_string(graph_.root_id) + " is not in the stream");
        for (const auto& [id, at] : references_)
            if (!object_ids_.contains(id))
                return fail(at, "reference to object " + std::to_string(id) + ", which is not in the stream");
        return true;
    }

    // Library ids are a numbering of their own, kept out of object_ids_, so a library and an
    // object may have the same number.
    bool library(std::size_t at) {
        if (!count_object(at)) return false;
        std::int32_t id;
        std::string name;
        if (!i32(id, "BinaryLibrary id")) return false;
        if (id <= 0) return fail(at, "BinaryLibrary: library id " + std::to_string(id) + " is not positive");
        if (graph_.libraries.contains(id))
            return fail(at, "BinaryLibrary: library id " + std::to_string(id) + " is used twice");
        if (!string(name, limits_.max_library_name_bytes, "BinaryLibrary name")) return false;
        graph_.libraries.emplace(id, std::move(name));
        return true;
    }

    // Unlike object references, library ids are checked at once, so the BinaryLibrary record has
    // to come before the class that uses it.
    bool known_library(std::int32_t id, std::size_t at, std::string_view what) {
        if (graph_.libraries.contains(id)) return true;
        return fail(at, std::string(what) + ": library " + std::to_string(id) + " was not declared before");
    }

    // Reads a class that brings its own description: id, name, member count, all names, all types,
    // all type details, the library id unless it is a system class, and then the values of this
    // first instance.
    bool class_with_types(std::size_t at, bool system) {
        const std::string_view record =
            system ? "SystemClassWithMembersAndTypes" : "ClassWithMembersAndTypes";
        if (!count_object(at)) return false;
        ClassObject object;
        object.offset = at;
        ClassMetadata meta;
        std::int32_t count;
        if (!i32(object.id, record) || !claim_object_id(object.id, at, record)) return false;
        if (!string(meta.name, limits_.max_name_bytes, "class name")) return false;
        const std::string label = "class " + quoted(meta.name);
        const std::size_t count_at = pos_;
        if (!i32(count, label + " member count")) return false;
        // Checked before the resize, which would otherwise turn a negative count into an enormous
        // size.
        if (count < 0 || count > limits_.max_members)
            return fail(count_at, label + ": member count " + std::to_string(count) + " is out of range 0.." +
                                      std::to_string(limits_.max_members));
        meta.members.resize(static_cast<std::size_t>(count));
        for (auto& m : meta.members)
            if (!string(m.name, limits_.max_name_bytes, label + " member name")) return false;
        // The stream holds the names, types and type details as three separate runs, not member by
        // member, so these loops cannot be merged.
        for (auto& m : meta.members) {
            std::uint8_t t;
            const std::size_t t_at = pos_;
            if (!u8(t, label + " member types")) return false;
            if (t > 7)
                return fail(t_at, label + ": member " + quoted(m.name) + " has undefined binary type " +
                                      std::to_string(t));
            m.type = BinaryType(t);
        }
        for (auto& m : meta.members) {
            const std::size_t info_at = pos_;
            const std::string what = label + " member " + quoted(m.name) + " type info";
            switch (m.type) {
                case BinaryType::Primitive:
                case BinaryType::PrimitiveArray: {
                    std::uint8_t p;
                    if (!u8(p, what)) return false;
                    // Null and String are defined codes but are not allowed for a member. Char and
                    // Decimal pass here and fail in values, as they have no fixed width; a
                    // PrimitiveArray member of such a type is accepted, since its value is only a
                    // reference or null.
                    if (!valid_primitive_code(p) || p == std::uint8_t(PrimitiveType::Null) ||
                        p == std::uint8_t(PrimitiveType::String))
                        return fail(info_at, what + ": invalid primitive type " + std::to_string(p));
                    m.primitive = PrimitiveType(p);
                    break;
                }
                case BinaryType::SystemClass:
                    if (!string(m.type_name, limits_.max_name_bytes, what)) return false;
                    break;
                case BinaryType::Class: {
                    std::int32_t lib;
                    if (!string(m.type_name, limits_.max_name_bytes, what) || !i32(lib, what) ||
                        !known_library(lib, info_at, what))
                        return false;
                    break;
                }
                // String, Object, ObjectArray and StringArray have no details in the stream, so
                // nothing may be read for them.
                default:
                    break;
            }
        }
        if (!system) {
            const std::size_t lib_at = pos_;
            std::int32_t lib;
            if (!i32(lib, label + " library id") || !known_library(lib, lib_at, label)) return false;
            meta.library_id = lib;
        }
        // The index is taken before the push, so it is that of the new entry. An index is kept
        // instead of a pointer because the vector may move its contents as it grows.
        object.metadata = graph_.metadata.size();
        metadata_by_object_id_.emplace(object.id, object.metadata);
        graph_.metadata.push_back(std::move(meta));
        return values(object);
    }

    // Reads another instance of a class described earlier, so only ids and values follow. The
    // metadata id must be that of the record which held the description; the id of another
    // ClassWithId instance is not found, as those are not registered.
    bool class_with_id(std::size_t at) {
        if (!count_object(at)) return false;
        ClassObject object;
        object.offset = at;
        std::int32_t metadata_id;
        if (!i32(object.id, "ClassWithId") || !claim_object_id(object.id, at, "ClassWithId") ||
            !i32(metadata_id, "ClassWithId"))
            return false;
        const auto it = metadata_by_object_id_.find(metadata_id);
        if (it == metadata_by_object_id_.end())
            return fail(at, "ClassWithId: metadata id " + std::to_string(metadata_id) +
                                " names no earlier class record with member types");
        object.metadata = it->second;
        return values(object);
    }

    // Values come in member order. A primitive is stored bare, its type known from the metadata,
    // while other members start with a record code. The metadata reference stays valid because
    // nothing in this loop adds a description.
    bool values(ClassObject& object) {
        const ClassMetadata& meta = graph_.metadata[object.metadata];
        object.values.reserve(meta.members.size());
        for (const auto& m : meta.members) {
            const std::size_t at = pos_;
            const std::string what = "value of member " + quoted(m.name) + " of class " + quoted(meta.name);
            if (m.type == BinaryType::Primitive) {
                const std::size_t size = primitive_size(m.primitive);
                if (size == 0)
                    return fail(at, what + ": values of type " +
                                        std::string(primitive_type_name(std::uint8_t(m.primitive))) +
                                        " are not supported");
                Primitive p{m.primitive, 0};
                if (!bits(size, p.bits, what)) return false;
                object.values.emplace_back(p);
                continue;
            }
            std::uint8_t code;
            if (!u8(code, what)) return false;
            if (code == std::uint8_t(RecordType::MemberReference)) {
                std::int32_t id;
                if (!i32(id, what)) return false;
                if (id <= 0) return fail(at, what + ": reference to object id " + std::to_string(id));
                // Kept with its offset for finish, as the target may not have been read yet.
                references_.emplace_back(id, at);
                object.values.emplace_back(Reference{id});
            } else if (code == std::uint8_t(RecordType::ObjectNull)) {
                object.values.emplace_back(Null{});
            } else {
                // Strings and objects written in place of a reference end up here, so each object
                // must have a record of its own at the top level.
                return fail(at, what + ": " + record_label(code) + " is not supported as a member value");
            }
        }
        // Added only once all values are read. The object is moved from, so callers must not use
        // it afterwards.
        graph_.classes.push_back(std::move(object));
        return true;
    }

    bool array_length(std::int32_t length, std::size_t at, std::string_view record) {
        if (length < 0 || length > limits_.max_array_length)
            return fail(at, std::string(record) + ": length " + std::to_string(length) +
                                " is out of range 0.." + std::to_string(limits_.max_array_length));
        return true;
    }

    // Refuses both undefined codes and defined ones without a fixed width, so items can rely on a
    // size above zero.
    bool item_type(std::uint8_t code, std::size_t at, std::string_view record, PrimitiveType& out) {
        if (!valid_primitive_code(code))
            return fail(at, std::string(record) + ": invalid primitive type " + std::to_string(code));
        out = PrimitiveType(code);
        if (primitive_size(out) == 0)
            return fail(at, std::string(record) + ": arrays of " + std::string(primitive_type_name(code)) +
                                " are not supported");
        return true;
    }

    // The length must have passed array_length, since a negative one would become huge when cast.
    // Four Int32 items need 16 bytes.
    bool items(PrimitiveArray& array, std::int32_t length, std::string_view record) {
        const std::size_t size = primitive_size(array.type);
        // Checked before allocating: the length came from the file.
        if (!need(std::size_t(length) * size, std::string(record) + " items")) return false;
        array.items.resize(std::size_t(length));
        // Each item is widened to 64 raw bits and the array's type tells how to read them. The
        // result is ignored because the check above already covers all the bytes.
        for (auto& item : array.items) bits(size, item, record);
        graph_.arrays.push_back(std::move(array));
        return true;
    }

    bool array_single_primitive(std::size_t at) {
        constexpr std::string_view record = "ArraySinglePrimitive";
        if (!count_object(at)) return false;
        PrimitiveArray array;
        array.offset = at;
        std::int32_t length;
        std::uint8_t type;
        if (!i32(array.id, record) || !claim_object_id(array.id, at, record)) return false;
        const std::size_t length_at = pos_;
        if (!i32(length, record) || !array_length(length, length_at, record)) return false;
        const std::size_t type_at = pos_;
        if (!u8(type, record) || !item_type(type, type_at, record, array.type)) return false;
        return items(array, length, record);
    }

    // Only the one-dimensional, zero-based primitive form, which some writers use for T[].
    bool binary_array(std::size_t at) {
        constexpr std::string_view record = "BinaryArray";
        if (!count_object(at)) return false;
        PrimitiveArray array;
        array.offset = at;
        std::uint8_t kind, item_binary_type, type;
        std::int32_t rank, length, lower_bound = 0;
        if (!i32(array.id, record) || !claim_object_id(array.id, at, record) || !u8(kind, record) ||
            !i32(rank, record))
            return false;
        const auto k = BinaryArrayType(kind);
        // Has to be settled before the length is read: with a higher rank several lengths would
        // follow, and the fields after them would be read from the wrong place.
        if ((k != BinaryArrayType::Single && k != BinaryArrayType::SingleOffset) || rank != 1)
            return fail(at, "BinaryArray: only single-dimension arrays are supported (kind " +
                                std::to_string(kind) + ", rank " + std::to_string(rank) + ")");
        const std::size_t length_at = pos_;
        if (!i32(length, record) || !array_length(length, length_at, record)) return false;
        // Only the offset form stores a lower bound, so reading one for Single would swallow the
        // type bytes that follow.
        if (k == BinaryArrayType::SingleOffset) {
            if (!i32(lower_bound, record)) return false;
            if (lower_bound != 0)
                return fail(at,
                            "BinaryArray: lower bound " + std::to_string(lower_bound) + " is not supported");
        }
        const std::size_t type_at = pos_;
        if (!u8(item_binary_type, record)) return false;
        if (item_binary_type != std::uint8_t(BinaryType::Primitive))
            return fail(type_at, "BinaryArray: arrays of " + std::string(binary_type_name(item_binary_type)) +
                                     " items are not supported");
        const std::size_t prim_at = pos_;
        if (!u8(type, record) || !item_type(type, prim_at, record, array.type)) return false;
        return items(array, length, record);
    }

    // A view of the caller's bytes; strings and items are copied out of it, so the finished graph
    // does not depend on them.
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    const Limits& limits_;
    Error& error_;
    Graph graph_;
    std::size_t objects_ = 0;
    std::set<std::int32_t> object_ids_;
    // Maps the object id of a class that brought its description to an index in graph_.metadata.
    std::map<std::int32_t, std::size_t> metadata_by_object_id_;
    // Pairs of target id and the offset where the reference stands, so that a dangling one can be
    // reported at its own place.
    std::vector<std::pair<std::int32_t, std::size_t>> references_;
};

}  // namespace

// The error is written only on failure; after a success it still holds whatever the caller had in
// it.
std::optional<Graph> read(std::span<const std::uint8_t> bytes, Error& error, const Limits& limits) {
    return Parser(bytes, limits, error).run();
}

}  // namespace nrbf
