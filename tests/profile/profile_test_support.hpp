#pragma once
// Helpers for the profile tests: files in a fresh directory, and a byte builder for streams
// composed by hand.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace profile_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline Bytes fixture(std::string_view name) {
    return read_bytes(std::filesystem::path(PELLAVO_FIXTURES_DIR) / "save" / name);
}

// Little-endian fields, as the format lays them out.
struct Builder {
    Bytes out;
    Builder& u8(std::uint8_t v) {
        out.push_back(v);
        return *this;
    }
    Builder& i32(std::int32_t v) {
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
        return *this;
    }
    Builder& str(std::string_view s) {  // one-byte length prefix: short strings only
        out.push_back(static_cast<std::uint8_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
        return *this;
    }
    Builder& raw(const Bytes& b) {
        out.insert(out.end(), b.begin(), b.end());
        return *this;
    }
};

}  // namespace profile_test
