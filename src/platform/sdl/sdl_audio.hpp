#pragma once
// The desktop audio device: our own small mixer on one SDL audio device, because every channel
// needs its own pitch. Clips are converted once, at load, to the device's float stereo; the
// audio thread resamples each playing channel by linear interpolation.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio.hpp"

namespace pellavo {

// A clip ready for mixing: interleaved stereo float frames at the device rate.
struct MixClip {
    std::vector<float> samples;  // l, r, l, r, ...
    std::size_t frames() const { return samples.size() / 2; }
};

// Short ramps so that starting a clip that does not begin at zero, or cutting one off, does not
// click: a start rises over kFadeInFrames, a stopped sound falls away over kFadeOutFrames.
inline constexpr int kFadeInFrames = 32;
inline constexpr int kFadeOutFrames = 128;

// One channel as the mixer sees it.
struct MixVoice {
    std::shared_ptr<const MixClip> clip;
    double position = 0;  // in frames, fractional
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playing = false;
    int fade_in = 0;    // frames of the start ramp still to go
    int fade_out = -1;  // frames left before a stopped sound is silent; -1 while not stopping
};

// Adds every playing voice into out (interleaved stereo, `frames` frames; out is not cleared)
// and advances it by pitch frames per output frame. A looping voice wraps and interpolates
// across its seam; any other voice stops at its end. A muted voice advances without sound.
// A voice with fade_out >= 0 ramps down and stops when it reaches 0.
void mix_voices(std::span<MixVoice> voices, float* out, std::size_t frames);

// Keeps a mixed buffer inside [-1, 1]: untouched below the knee, rounded off above it.
void limit_output(float* samples, std::size_t count);

// Reads a WAV file into a mix clip at the given rate; nullptr (and the reason in error) if it
// cannot be read. Needs no open device.
std::shared_ptr<MixClip> load_wav_clip(const std::filesystem::path& file, int rate,
                                       std::string* error = nullptr);

class SdlAudioDevice final : public AudioDevice {
  public:
    static constexpr int kRate = 44100;

    // Opens the default output; nullptr (and the reason in error) when none can be opened.
    static std::unique_ptr<SdlAudioDevice> open(std::string* error = nullptr);
    ~SdlAudioDevice() override;

    std::string_view name() const override { return "sdl"; }
    bool load(const std::string& clip) override;
    double clip_length(const std::string& clip) const override;
    ChannelId open_channel() override;
    void close_channel(ChannelId ch) override;
    void play(ChannelId ch, const std::string& clip, float volume, float pitch, bool loop) override;
    void stop(ChannelId ch) override;
    void set_volume(ChannelId ch, float volume) override;
    void set_pitch(ChannelId ch, float pitch) override;
    void set_loop(ChannelId ch, bool loop) override;
    void set_mute(ChannelId ch, bool mute) override;
    bool is_playing(ChannelId ch) const override;

  private:
    SdlAudioDevice() = default;
    static void callback(void* self, std::uint8_t* stream, int len);
    std::shared_ptr<const MixClip> find_or_load(const std::string& clip);

    struct Slot {
        bool open = false;
        MixVoice voice;
    };
    std::uint32_t device_ = 0;
    int rate_ = kRate;
    std::map<std::string, std::shared_ptr<const MixClip>> clips_;  // main thread only
    std::map<std::string, bool> failed_;                           // logged once each
    // Keeps the sound a channel was playing fading out for a moment after a stop or restart.
    void release(const MixVoice& v);

    std::vector<Slot> slots_;         // shared with the audio thread: change under the device lock
    std::vector<MixVoice> releases_;  // likewise; sounds fading out after a stop
};

// Installs the SDL device as the process-wide audio device; when no device opens (no sound
// card), installs the null device instead, writes one line to stderr and returns false.
bool install_sdl_audio();

}  // namespace pellavo
