#pragma once
// The profile's save file content: one DataInfo object in the .NET remoting binary format,
// so files stay interchangeable with any writer of that format.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "profile/data_info.hpp"

namespace profile_codec {

inline constexpr std::string_view class_name = "DataInfo";
// Any library name is accepted on reading; this is the one we write.
inline constexpr std::string_view library_name =
    "Pellavo, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// Member names in the order they are written.
inline constexpr std::string_view member_names[12] = {
    "<IAmNew>k__BackingField",
    "<MusicOff>k__BackingField",
    "<SoundOff>k__BackingField",
    "<currentArea>k__BackingField",
    "<CurrentLevel>k__BackingField",
    "<MaxLevel>k__BackingField",
    "<UsedFreeWildCard>k__BackingField",
    "<Golds>k__BackingField",
    "Tutorials",
    "timeBonusCoinBegin",
    "lastDailyBonusDate",
    "freeTick",
};

// Beyond the twelve members: the marks of payments made (a purchase's transaction id, an award's
// key), saved in the same file as the coins they paid so that both land in one rename. Written
// only while there are marks, as a byte array of UTF-8 lines, so a profile without any is
// byte for byte the twelve-member one.
inline constexpr std::string_view marks_member_name = "paidMarks";
// A mark is one line of printable text; the file's size bound caps how many fit.
inline constexpr std::size_t max_mark_bytes = 128;
bool valid_mark(std::string_view mark);

std::vector<std::uint8_t> encode(const DataInfo& data, std::span<const std::string> marks = {});

// The profile, or nothing with a reason in `error` that names the record or member at fault.
// The payment marks go to `marks` when given.
std::optional<DataInfo> decode(std::span<const std::uint8_t> bytes, std::string& error,
                               std::vector<std::string>* marks = nullptr);

}  // namespace profile_codec
