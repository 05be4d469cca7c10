/*
 * Reads Ogg Vorbis files through libvorbisfile, with one stream class behind all three public
 * functions. open_ogg_stream opens and checks a file, probe_ogg keeps just the shape found by that
 * check, and decode_ogg reads the stream to its end into one buffer. Failures come back as an
 * empty result, with the file and reason in the error string if the caller passed one.
 */
#include "platform/audio_file.hpp"

#include <vorbis/vorbisfile.h>

#include <algorithm>

namespace pellavo {

namespace {

std::string describe(int code) {
    switch (code) {
        case OV_EREAD:
            return "cannot read the file";
        case OV_ENOTVORBIS:
            return "not an Ogg Vorbis file";
        case OV_EVERSION:
            return "unsupported Vorbis version";
        case OV_EBADHEADER:
            return "damaged Vorbis header";
        case OV_EFAULT:
            return "decoder fault";
        default:
            return "cannot decode (error " + std::to_string(code) + ")";
    }
}

class OggStream final : public AudioStream {
  public:
    ~OggStream() override {
        // ov_clear is called only after ov_fopen succeeded; a failed open leaves nothing to clear.
        if (open_) ov_clear(&vf_);
    }

    bool open(const std::filesystem::path& file, std::string* error) {
        auto fail = [&](const std::string& why) {
            if (error) *error = file.string() + ": " + why;
            return false;
        };
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return fail("no such file");
        if (int rc = ov_fopen(file.string().c_str(), &vf_); rc != 0) return fail(describe(rc));
        // Set before the checks below, so a file they refuse is still closed by the destructor.
        open_ = true;
        const vorbis_info* vi = ov_info(&vf_, -1);
        const ogg_int64_t total = ov_pcm_total(&vf_, -1);
        // ov_pcm_total gives a negative code when the length cannot be known, as for a stream that
        // cannot seek.
        if (!vi || total < 0) return fail("cannot tell its length");
        if (vi->channels < 1 || vi->channels > 2)
            return fail(std::to_string(vi->channels) + " channels (1 or 2 expected)");
        if (vi->rate <= 0) return fail("no sample rate");
        info_ = {vi->channels, static_cast<int>(vi->rate), static_cast<std::uint64_t>(total)};
        return true;
    }

    const AudioFileInfo& info() const override { return info_; }

    std::size_t read(float* out, std::size_t max_frames) override {
        std::size_t got = 0;
        int holes = 0;
        while (got < max_frames) {
            float** pcm = nullptr;
            // The library may return fewer frames than asked for, so the loop goes on until the
            // block is full or the stream ends.
            const int want = static_cast<int>(std::min<std::size_t>(max_frames - got, 4096));
            long n = ov_read_float(&vf_, &pcm, want, &section_);
            // Up to seven holes are skipped in one call; the eighth falls through to the test
            // below and ends the read.
            if (n == OV_HOLE && ++holes < 8) continue;  // a damaged page: skip it
            if (n <= 0) break;
            const int ch = info_.channels;
            // The library gives one array per channel and the caller wants them interleaved. In
            // stereo with got = 10, frame i = 2 of channel 1 goes to out[(10 + 2) * 2 + 1], which
            // is out[25].
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < ch; ++c) out[(got + i) * ch + c] = pcm[c][i];
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

    bool rewind() override { return ov_pcm_seek(&vf_, 0) == 0; }

  private:
    OggVorbis_File vf_{};
    bool open_ = false;
    int section_ = 0;
    AudioFileInfo info_;
};

}  // namespace

std::unique_ptr<AudioStream> open_ogg_stream(const std::filesystem::path& file, std::string* error) {
    auto s = std::make_unique<OggStream>();
    if (!s->open(file, error)) return nullptr;
    return s;
}

std::optional<AudioFileInfo> probe_ogg(const std::filesystem::path& file, std::string* error) {
    auto s = open_ogg_stream(file, error);
    if (!s) return std::nullopt;
    return s->info();
}

std::optional<DecodedAudio> decode_ogg(const std::filesystem::path& file, std::string* error) {
    auto s = open_ogg_stream(file, error);
    if (!s) return std::nullopt;
    DecodedAudio d;
    d.info = s->info();
    const auto ch = static_cast<std::size_t>(d.info.channels);
    // Sized once from the stated length so read() can write straight into it: 1000 stereo frames
    // take 2000 floats.
    d.samples.resize(static_cast<std::size_t>(d.info.frames) * ch);
    std::size_t got = 0;
    while (got < d.info.frames) {
        std::size_t n = s->read(d.samples.data() + got * ch, static_cast<std::size_t>(d.info.frames) - got);
        if (n == 0) break;
        got += n;
    }
    // A short decode is refused as a whole, since the rest of the buffer would play as silence.
    if (got < d.info.frames) {
        if (error)
            *error = file.string() + ": ends early (" + std::to_string(got) + " of " +
                     std::to_string(d.info.frames) + " frames)";
        return std::nullopt;
    }
    return d;
}

}  // namespace pellavo
