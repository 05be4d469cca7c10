// The save file format: our bytes pinned against a hand-checked fixture, files of other
// writers that must load, and damaged or foreign files that must be refused with a reason.
#include "profile/save/profile_codec.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "profile_test_support.hpp"

namespace {

using profile_test::Builder;
using profile_test::Bytes;
using profile_test::fixture;

std::optional<DataInfo> decode(const Bytes& b, std::string* reason = nullptr) {
    std::string error;
    auto d = profile_codec::decode(b, error);
    if (reason) *reason = error;
    return d;
}

DataInfo busy_profile() {
    DataInfo d;
    d.IAmNew = true;
    d.MusicOff = true;
    d.SoundOff = false;
    d.currentArea = 3;
    d.CurrentLevel = 59;
    d.MaxLevel = 58;
    d.UsedFreeWildCard = true;
    d.Golds = 1234567;
    d.Tutorials = {true, false, true, true, false, false, true, false, true, true, false, true};
    d.timeBonusCoinBegin = 1712345678;
    d.lastDailyBonusDate = 20240405;
    d.freeTick = 17;
    return d;
}

/* The default profile as we write it (tests/fixtures/save/default_profile.save, 466 bytes),
   checked field by field against the format's record layouts:

   off  bytes                              meaning
   000  00                                 SerializedStreamHeader
   001  01 00 00 00                        RootId 1
   005  ff ff ff ff                        HeaderId -1
   009  01 00 00 00 | 00 00 00 00          MajorVersion 1, MinorVersion 0
   011  0c                                 BinaryLibrary
   012  02 00 00 00                        LibraryId 2
   016  3e "Pellavo, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"   (62 bytes)
   055  05                                 ClassWithMembersAndTypes
   056  01 00 00 00                        ObjectId 1 (= RootId)
   05a  08 "DataInfo"
   063  0c 00 00 00                        MemberCount 12
   067  17 "<IAmNew>k__BackingField"       (23)    07f  19 "<MusicOff>k__BackingField" (25)
   099  19 "<SoundOff>k__BackingField"     (25)    0b3  1c "<currentArea>k__BackingField" (28)
   0d0  1d "<CurrentLevel>k__BackingField" (29)    0ee  19 "<MaxLevel>k__BackingField" (25)
   108  21 "<UsedFreeWildCard>k__BackingField" (33) 12a 16 "<Golds>k__BackingField" (22)
   141  09 "Tutorials"                     14b  12 "timeBonusCoinBegin" (18)
   15e  12 "lastDailyBonusDate" (18)       171  08 "freeTick"
   17a  00 00 00 00 00 00 00 00 07 00 00 00   BinaryTypeEnums: Primitive x8, PrimitiveArray, Primitive x3
   186  01 01 01 08 08 08 01 08 01 08 08 08   AdditionalInfos: Boolean x3, Int32 x3, Boolean, Int32,
                                              Boolean (array items), Int32 x3
   192  02 00 00 00                        LibraryId 2
   196  00 00 00                           IAmNew, MusicOff, SoundOff = false
   199  01 00 00 00 | 01 00 00 00          currentArea 1, CurrentLevel 1
   1a1  00 00 00 00 | 00 | 00 00 00 00     MaxLevel 0, UsedFreeWildCard false, Golds 0
   1aa  09 03 00 00 00                     Tutorials: MemberReference to object 3
   1af  00 00 00 00 x3                     timeBonusCoinBegin, lastDailyBonusDate, freeTick = 0
   1bb  0f 03 00 00 00 0c 00 00 00 01      ArraySinglePrimitive: ObjectId 3, Length 12, Boolean
   1c5  00 x12                             the 12 tutorial flags
   1d1  0b                                 MessageEnd
*/
TEST(ProfileCodec, DefaultProfileMatchesTheHandCheckedFixture) {
    const Bytes golden = fixture("default_profile.save");
    ASSERT_EQ(golden.size(), 466u);
    EXPECT_EQ(profile_codec::encode(DataInfo{}), golden);
    EXPECT_EQ(decode(golden), DataInfo{});
}

TEST(ProfileCodec, EveryFieldSurvivesARoundTrip) {
    std::vector<DataInfo> profiles{DataInfo{}, busy_profile()};
    DataInfo extremes;
    extremes.Golds = INT_MAX;
    extremes.currentArea = INT_MIN;
    extremes.CurrentLevel = -1;
    extremes.timeBonusCoinBegin = -2;
    extremes.Tutorials.fill(true);
    profiles.push_back(extremes);
    // Each flag alone, so a shifted or dropped index shows.
    for (std::size_t i = 0; i < DataInfo::tutorial_count; ++i) {
        DataInfo one;
        one.Tutorials[i] = true;
        profiles.push_back(one);
    }
    for (const auto& p : profiles) EXPECT_EQ(decode(profile_codec::encode(p)), p);
}

// Hand-made with tests/fixtures/save/make_variants.py, composed independently of our writer.
TEST(ProfileCodec, LoadsFilesOfOtherWriters) {
    DataInfo first;  // library "Game.Data" (id 12), root id 7, members in another order,
                     // flags in a BinaryArray record
    first.IAmNew = true;
    first.MusicOff = true;
    first.currentArea = 2;
    first.CurrentLevel = 27;
    first.MaxLevel = 26;
    first.UsedFreeWildCard = true;
    first.Golds = 48250;
    first.Tutorials = {true, true, true, false, true, false, false, false, false, false, false, true};
    first.timeBonusCoinBegin = 1700000000;
    first.lastDailyBonusDate = 20240229;
    first.freeTick = 3;
    std::string reason;
    EXPECT_EQ(decode(fixture("other_writer.save"), &reason), first) << reason;

    // Two DataInfo objects; the root (id 3) is a ClassWithId record reusing the metadata of
    // object 1, its flags a SingleOffset BinaryArray placed before everything else.
    DataInfo second = first;
    second.MusicOff = false;
    second.currentArea = 1;
    second.CurrentLevel = 5;
    second.MaxLevel = 4;
    second.Golds = 777;
    second.freeTick = 0;
    second.Tutorials = {};
    second.Tutorials[11] = true;
    EXPECT_EQ(decode(fixture("class_with_id.save"), &reason), second) << reason;
}

// A DataInfo stream composed member by member, so a case can change one piece of it.
struct Member {
    std::string name;
    std::uint8_t binary_type;
    std::uint8_t primitive_type;
    Bytes value;
};

struct Stream {
    std::int32_t root_id = 1;
    std::string class_name = "DataInfo";
    bool system_class = false;  // SystemClassWithMembersAndTypes, no library record
    std::string library = "Other, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null";
    std::vector<Member> members;
    std::optional<std::int32_t> array_id = 3;  // none: Tutorials is ObjectNull
    std::uint8_t array_type = 1;
    std::size_t item_size = 1;
    std::vector<std::uint8_t> items = Bytes(12, 0);
    bool array_first = false;

    explicit Stream(const DataInfo& d) {
        auto b = [](bool v) { return Bytes{std::uint8_t(v ? 1 : 0)}; };
        auto n = [](int v) { return Builder{}.i32(v).out; };
        members = {
            {"<IAmNew>k__BackingField", 0, 1, b(d.IAmNew)},
            {"<MusicOff>k__BackingField", 0, 1, b(d.MusicOff)},
            {"<SoundOff>k__BackingField", 0, 1, b(d.SoundOff)},
            {"<currentArea>k__BackingField", 0, 8, n(d.currentArea)},
            {"<CurrentLevel>k__BackingField", 0, 8, n(d.CurrentLevel)},
            {"<MaxLevel>k__BackingField", 0, 8, n(d.MaxLevel)},
            {"<UsedFreeWildCard>k__BackingField", 0, 1, b(d.UsedFreeWildCard)},
            {"<Golds>k__BackingField", 0, 8, n(d.Golds)},
            {"Tutorials", 7, 1, {}},
            {"timeBonusCoinBegin", 0, 8, n(d.timeBonusCoinBegin)},
            {"lastDailyBonusDate", 0, 8, n(d.lastDailyBonusDate)},
            {"freeTick", 0, 8, n(d.freeTick)},
        };
        for (std::size_t i = 0; i < 12; ++i) items[i] = d.Tutorials[i];
    }

    Bytes bytes() const {
        Builder array;
        if (array_id)
            array.u8(15).i32(*array_id).i32(std::int32_t(items.size() / item_size)).u8(array_type).raw(items);
        Builder s;
        s.u8(0).i32(root_id).i32(-1).i32(1).i32(0);
        if (array_first) s.raw(array.out);
        if (!system_class) s.u8(12).i32(2).str(library);
        s.u8(system_class ? 4 : 5).i32(1).str(class_name).i32(std::int32_t(members.size()));
        for (const auto& m : members) s.str(m.name);
        for (const auto& m : members) s.u8(m.binary_type);
        for (const auto& m : members)
            if (m.binary_type == 0 || m.binary_type == 7) s.u8(m.primitive_type);
        if (!system_class) s.i32(2);
        for (const auto& m : members) {
            if (m.name != "Tutorials")
                s.raw(m.value);
            else if (array_id)
                s.u8(9).i32(*array_id);
            else
                s.u8(10);
        }
        if (!array_first) s.raw(array.out);
        s.u8(11);
        return s.out;
    }
};

TEST(ProfileCodec, AcceptsOtherValidShapes) {
    const DataInfo p = busy_profile();
    std::string reason;

    Stream composed(p);  // sanity: our composition of the plain shape
    EXPECT_EQ(decode(composed.bytes(), &reason), p) << reason;

    Stream system(p);
    system.system_class = true;
    EXPECT_EQ(decode(system.bytes(), &reason), p) << reason;

    Stream backward(p);  // the array before the class that refers to it
    backward.array_first = true;
    backward.array_id = 9;
    EXPECT_EQ(decode(backward.bytes(), &reason), p) << reason;

    Stream null_flags(p);  // a null flag array reads as no tutorial done
    null_flags.array_id.reset();
    DataInfo expected = p;
    expected.Tutorials = {};
    EXPECT_EQ(decode(null_flags.bytes(), &reason), expected) << reason;
}

Bytes with_byte(Bytes b, std::size_t at, std::uint8_t v) {
    b.at(at) = v;
    return b;
}

Bytes with_i32(Bytes b, std::size_t at, std::int32_t v) {
    for (int k = 0; k < 4; ++k) b.at(at + k) = std::uint8_t(std::uint32_t(v) >> (8 * k));
    return b;
}

struct Rejected {
    std::string name;
    Bytes bytes;
    std::string reason;  // a part of the expected message
};

std::vector<Rejected> rejected_cases() {
    const Bytes good = fixture("default_profile.save");  // offsets as annotated above
    const DataInfo p = busy_profile();
    std::vector<Rejected> cases;
    cases.push_back({"empty", {}, "truncated: stream header needs 1 bytes, 0 left"});
    cases.push_back({"not a stream", with_byte(good, 0, 0x05), "not a serialized stream"});
    cases.push_back({"other version", with_i32(good, 9, 2), "unsupported format version 2.0"});
    cases.push_back({"no root", with_i32(good, 1, 0), "names no root object"});
    cases.push_back({"root missing", with_i32(good, 1, 5), "root object 5 is not in the stream"});
    cases.push_back({"root is the array", with_i32(good, 1, 3), "root object is an array"});
    cases.push_back({"trailing byte",
                     [&] {
                         Bytes b = good;
                         b.push_back(0);
                         return b;
                     }(),
                     "1 bytes follow MessageEnd"});

    // Lengths that point past the end or are absurd.
    cases.push_back(
        {"string past end",
         Builder{}.u8(0).i32(1).i32(-1).i32(1).i32(0).u8(12).i32(2).u8(100).raw(Bytes(10, 'a')).out,
         "BinaryLibrary name needs 100 bytes, 10 left"});
    cases.push_back(
        {"huge string",
         Builder{}.u8(0).i32(1).i32(-1).i32(1).i32(0).u8(12).i32(2).raw({0xff, 0xff, 0xff, 0xff, 0x07}).out,
         "string of 2147483647 bytes is longer than the 1024 allowed"});
    cases.push_back(
        {"string prefix too long",
         Builder{}.u8(0).i32(1).i32(-1).i32(1).i32(0).u8(12).i32(2).raw({0xff, 0xff, 0xff, 0xff, 0x08}).out,
         "length prefix is out of range"});
    cases.push_back({"array past end", with_i32(good, 0x1c0, 100),
                     "ArraySinglePrimitive items needs 100 bytes, 13 left"});
    cases.push_back(
        {"absurd array length", with_i32(good, 0x1c0, INT_MAX), "length 2147483647 is out of range"});
    cases.push_back({"negative array length", with_i32(good, 0x1c0, -1), "length -1 is out of range"});
    cases.push_back(
        {"absurd member count", with_i32(good, 0x63, INT_MAX), "member count 2147483647 is out of range"});

    // Record kinds a profile cannot hold.
    cases.push_back({"class without types", with_byte(good, 0x55, 3),
                     "ClassWithMembers (code 3) carries no member types"});
    cases.push_back(
        {"object array", with_byte(good, 0x1bb, 16), "ArraySingleObject (code 16) is not supported"});
    cases.push_back({"undefined record", with_byte(good, 0x1bb, 19), "undefined record type code 19"});
    cases.push_back({"string as member value", with_byte(good, 0x1aa, 6),
                     "BinaryObjectString (code 6) is not supported as a member value"});
    cases.push_back({"undefined binary type", with_byte(good, 0x17a, 8), "has undefined binary type 8"});
    cases.push_back({"second header", with_byte(good, 0x1d1, 0), "a second stream header"});

    // Ids and references.
    cases.push_back({"duplicate id", with_i32(good, 0x1bc, 1), "object id 1 is used twice"});
    cases.push_back({"dangling reference", with_i32(good, 0x1ab, 4),
                     "reference to object 4, which is not in the stream"});
    cases.push_back(
        {"reference to the class", with_i32(good, 0x1ab, 1), "refers to object 1, which is not an array"});
    cases.push_back({"undeclared library", with_i32(good, 0x192, 9), "library 9 was not declared before"});
    cases.push_back({"bad library name", with_byte(good, 0x17, 0xff), "not valid UTF-8"});

    // Values.
    cases.push_back({"boolean 2", with_byte(good, 0x196, 2),
                     "'<IAmNew>k__BackingField': Boolean byte 2 is neither 0 nor 1"});
    cases.push_back({"flag 5", with_byte(good, 0x1c5, 5), "item 0: Boolean byte 5"});

    // A sound stream of something that is not our profile.
    {
        Stream s(p);
        s.class_name = "PlayerStats";
        cases.push_back({"another class", s.bytes(), "of class 'PlayerStats', not DataInfo"});
    }
    cases.push_back({"another class, other members",
                     Builder{}
                         .u8(0)
                         .i32(1)
                         .i32(-1)
                         .i32(1)
                         .i32(0)
                         .u8(12)
                         .i32(2)
                         .str("Tools")
                         .u8(5)
                         .i32(1)
                         .str("Settings")
                         .i32(1)
                         .str("volume")
                         .u8(0)
                         .u8(6)
                         .i32(2)
                         .raw(Bytes(8, 0))
                         .u8(11)
                         .out,
                     "of class 'Settings', not DataInfo"});
    {
        Stream s(p);
        s.members.pop_back();
        cases.push_back({"member missing", s.bytes(), "has 11 members, expected 12"});
    }
    {
        Stream s(p);
        s.members.back().name = "freeTicks";
        cases.push_back({"member renamed", s.bytes(), "unexpected member 'freeTicks'"});
    }
    {
        Stream s(p);
        s.members.back().name = "timeBonusCoinBegin";
        cases.push_back({"member twice", s.bytes(), "lists member 'timeBonusCoinBegin' twice"});
    }
    {
        Stream s(p);
        s.members[7].primitive_type = 9;  // Golds as Int64
        s.members[7].value = Bytes(8, 0);
        cases.push_back({"member of another type", s.bytes(),
                         "'<Golds>k__BackingField' is Primitive Int64, expected Primitive Int32"});
    }
    {
        Stream s(p);
        s.array_type = 8;
        s.item_size = 4;
        s.items = Bytes(48, 0);
        cases.push_back({"flags of another type", s.bytes(), "holds Int32 items, expected Boolean"});
    }
    {
        Stream s(p);
        s.items.pop_back();
        cases.push_back({"eleven flags", s.bytes(), "has 11 items, expected 12"});
    }
    return cases;
}

TEST(ProfileCodec, RefusesDamagedAndForeignFilesWithAReason) {
    for (const auto& c : rejected_cases()) {
        std::string reason;
        EXPECT_FALSE(decode(c.bytes, &reason)) << c.name;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": got \"" << reason << "\"";
    }
}

TEST(ProfileCodec, RefusesEveryTruncation) {
    for (const char* name : {"default_profile.save", "other_writer.save", "class_with_id.save"}) {
        const Bytes full = fixture(name);
        ASSERT_FALSE(full.empty()) << name;
        for (std::size_t n = 0; n < full.size(); ++n) {
            std::string reason;
            EXPECT_FALSE(decode(Bytes(full.begin(), full.begin() + std::ptrdiff_t(n)), &reason))
                << name << " at " << n;
            EXPECT_NE(reason.find("truncated"), std::string::npos) << name << " at " << n << ": " << reason;
        }
    }
}

TEST(ProfileCodec, RefusesRandomBytes) {
    std::mt19937 rng(20240405);
    const Bytes good = fixture("default_profile.save");
    for (int round = 0; round < 2000; ++round) {
        Bytes b;
        if (round % 2 == 0) {  // pure noise
            b.resize(rng() % 600);
            for (auto& x : b) x = std::uint8_t(rng());
        } else {  // our header and library, then noise
            b.assign(good.begin(), good.begin() + 0x55);
            for (std::size_t k = rng() % 400; k > 0; --k) b.push_back(std::uint8_t(rng()));
        }
        std::string reason;
        EXPECT_FALSE(decode(b, &reason)) << "round " << round;
        EXPECT_FALSE(reason.empty()) << "round " << round;
    }
}

}  // namespace

// Payment marks ride in the same file as the coins; without any the file is the twelve-member
// one, byte for byte.
TEST(ProfileCodec, PaymentMarksRoundTripAndAProfileWithoutThemKeepsTwelveMembers) {
    const DataInfo d = busy_profile();
    EXPECT_EQ(profile_codec::encode(d, {}), profile_codec::encode(d));
    const std::vector<std::string> marks{"purchase:T1", "purchase:T12345", "award:stage-7"};
    const Bytes with = profile_codec::encode(d, marks);
    EXPECT_GT(with.size(), profile_codec::encode(d).size());
    std::string error;
    std::vector<std::string> read;
    const auto back = profile_codec::decode(with, error, &read);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, d);
    EXPECT_EQ(read, marks);
    // Thousands of them still fit the file's bound.
    std::vector<std::string> many;
    for (int i = 0; i < 4000; ++i) many.push_back("purchase:T" + std::to_string(i));
    const Bytes big = profile_codec::encode(d, many);
    EXPECT_LT(big.size(), 64u * 1024);
    ASSERT_TRUE(profile_codec::decode(big, error, &read)) << error;
    EXPECT_EQ(read.size(), many.size());
    // A mark that is not one word of text is never written.
    EXPECT_EQ(profile_codec::encode(d, std::vector<std::string>{"", "two words", "line\nbreak"}),
              profile_codec::encode(d));
}
