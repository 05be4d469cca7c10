/*
 * Writes clips as 16-bit PCM WAV files. Both overloads pass channel pointers to one writer, which
 * puts the header and the interleaved samples into a temporary file and then renames it to the
 * target.
 */
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "soundgen.hpp"

namespace soundgen {

namespace {

// WAV numbers are stored low byte first; splitting them by hand gives the same bytes on any host.
void put16(std::ofstream& f, std::uint16_t v) {
    char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    f.write(b, 2);
}
void put32(std::ofstream& f, std::uint32_t v) {
    char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                 static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
    f.write(b, 4);
}

std::int16_t to_pcm(float v) {
    // Clamping first keeps loud samples from overflowing: 1.0 and 2.0 both give 32767, and -1.0
    // gives -32767.
    float s = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(std::lround(s));
}

bool write(const std::filesystem::path& file, int channels, std::size_t frames, const float* l,
           const float* r) {
    auto tmp = file;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        const std::uint32_t data_bytes = static_cast<std::uint32_t>(frames * channels * 2);
        f.write("RIFF", 4);
        // The size leaves out the first 8 bytes: 36 header bytes follow it, then the data. One
        // second of mono is 88200 data bytes, so 88236 is stored.
        put32(f, 36 + data_bytes);
        f.write("WAVEfmt ", 8);
        put32(f, 16);
        put16(f, 1);  // PCM
        put16(f, static_cast<std::uint16_t>(channels));
        put32(f, kRate);
        put32(f, kRate * channels * 2);
        put16(f, static_cast<std::uint16_t>(channels * 2));
        put16(f, 16);
        f.write("data", 4);
        put32(f, data_bytes);
        std::vector<char> bytes;
        bytes.reserve(data_bytes);
        for (std::size_t i = 0; i < frames; ++i) {
            for (int c = 0; c < channels; ++c) {
                // Channel 0 comes first in each frame, and r is read only for stereo.
                auto s = static_cast<std::uint16_t>(to_pcm(c == 0 ? l[i] : r[i]));
                bytes.push_back(static_cast<char>(s & 0xff));
                bytes.push_back(static_cast<char>(s >> 8));
            }
        }
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!f) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    return !ec;
}

}  // namespace

bool write_wav(const std::filesystem::path& file, const Mono& mono) {
    return write(file, 1, mono.size(), mono.data(), mono.data());
}

bool write_wav(const std::filesystem::path& file, const Stereo& st) {
    return write(file, 2, st.size(), st.l.data(), st.r.data());
}

}  // namespace soundgen
