/*
 * Puts names to the one-byte codes of the .NET binary serialization format and gives the stored
 * width of its primitive types. The name functions take the raw byte instead of the enum, so a
 * code read from a damaged stream can still be put into an error message. The width function takes
 * the enum and so needs a code that was checked before.
 */
#include "profile/save/nrbf.hpp"

namespace nrbf {

// The views returned point at string literals and stay valid for the whole run. Codes 18 to 20 are
// gaps in the numbering and come out as "undefined", like those above 22.
std::string_view record_type_name(std::uint8_t code) {
    switch (code) {
        case 0:
            return "SerializedStreamHeader";
        case 1:
            return "ClassWithId";
        case 2:
            return "SystemClassWithMembers";
        case 3:
            return "ClassWithMembers";
        case 4:
            return "SystemClassWithMembersAndTypes";
        case 5:
            return "ClassWithMembersAndTypes";
        case 6:
            return "BinaryObjectString";
        case 7:
            return "BinaryArray";
        case 8:
            return "MemberPrimitiveTyped";
        case 9:
            return "MemberReference";
        case 10:
            return "ObjectNull";
        case 11:
            return "MessageEnd";
        case 12:
            return "BinaryLibrary";
        case 13:
            return "ObjectNullMultiple256";
        case 14:
            return "ObjectNullMultiple";
        case 15:
            return "ArraySinglePrimitive";
        case 16:
            return "ArraySingleObject";
        case 17:
            return "ArraySingleString";
        case 21:
            return "MethodCall";
        case 22:
            return "MethodReturn";
        default:
            return "undefined";
    }
}

std::string_view binary_type_name(std::uint8_t code) {
    switch (code) {
        case 0:
            return "Primitive";
        case 1:
            return "String";
        case 2:
            return "Object";
        case 3:
            return "SystemClass";
        case 4:
            return "Class";
        case 5:
            return "ObjectArray";
        case 6:
            return "StringArray";
        case 7:
            return "PrimitiveArray";
        default:
            return "undefined";
    }
}

// Code 4 is a gap, and numbering starts at 1, so 0 is undefined as well.
std::string_view primitive_type_name(std::uint8_t code) {
    switch (code) {
        case 1:
            return "Boolean";
        case 2:
            return "Byte";
        case 3:
            return "Char";
        case 5:
            return "Decimal";
        case 6:
            return "Double";
        case 7:
            return "Int16";
        case 8:
            return "Int32";
        case 9:
            return "Int64";
        case 10:
            return "SByte";
        case 11:
            return "Single";
        case 12:
            return "TimeSpan";
        case 13:
            return "DateTime";
        case 14:
            return "UInt16";
        case 15:
            return "UInt32";
        case 16:
            return "UInt64";
        case 17:
            return "Null";
        case 18:
            return "String";
        default:
            return "undefined";
    }
}

// Zero means that the type has no fixed width here: Char, Decimal, Null and String end there. The
// reader takes zero as a reason to refuse the value or array, so a type added to this switch
// becomes readable in both places at once.
std::size_t primitive_size(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        default:
            return 0;
    }
}

}  // namespace nrbf
