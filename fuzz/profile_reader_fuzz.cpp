// libFuzzer target for the save file reader: any input must end in a profile or a reason,
// within bounds, and a profile that reads must write and read back the same.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "profile/save/nrbf_reader.hpp"
#include "profile/save/profile_codec.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);

    nrbf::Error error;
    if (!nrbf::read(bytes, error) && error.message.empty()) __builtin_trap();

    std::string reason;
    const auto profile = profile_codec::decode(bytes, reason);
    if (!profile) {
        if (reason.empty()) __builtin_trap();
        return 0;
    }
    const auto again = profile_codec::decode(profile_codec::encode(*profile), reason);
    if (!again || !(*again == *profile)) __builtin_trap();
    return 0;
}
