#pragma once
// Compressed sound files (Ogg Vorbis): their shape without decoding them, a whole decode for
// short effects, and a block-by-block reader for music, which is never held in memory whole.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellavo {

struct AudioFileInfo {
    int channels = 0;  // 1 or 2
    int rate = 0;      // frames per second
    std::uint64_t frames = 0;
    double seconds() const { return rate > 0 ? static_cast<double>(frames) / rate : 0.0; }
};

// Frames read one block after another; what the mixer streams from.
class AudioStream {
  public:
    virtual ~AudioStream() = default;
    virtual const AudioFileInfo& info() const = 0;
    // Writes up to max_frames interleaved frames into out; 0 at the end (or on an error that
    // ends the stream).
    virtual std::size_t read(float* out, std::size_t max_frames) = 0;
    // Back to the first frame, exactly; false when the stream cannot seek.
    virtual bool rewind() = 0;
};

// Opens an Ogg Vorbis file for reading; nullptr (and the file and reason in error) when it is
// missing, not Ogg Vorbis, or has more than two channels.
std::unique_ptr<AudioStream> open_ogg_stream(const std::filesystem::path& file, std::string* error = nullptr);

// Reads only the headers.
std::optional<AudioFileInfo> probe_ogg(const std::filesystem::path& file, std::string* error = nullptr);

// A whole clip in memory: interleaved float frames at the file's rate and channel count.
struct DecodedAudio {
    AudioFileInfo info;
    std::vector<float> samples;
    std::size_t frames() const { return info.channels > 0 ? samples.size() / info.channels : 0; }
};
std::optional<DecodedAudio> decode_ogg(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace pellavo
