#pragma once
// The desktop audio device: our own small mixer on one SDL audio device, because every channel
// needs its own pitch. Loading a clip reads only its headers. Short effects are decoded whole
// when first played and let go again when unused for a while; music is streamed, decoded a
// block at a time on the audio thread, so a loop of a minute costs a few kilobytes. The audio
// thread resamples each playing channel by linear interpolation. Streamed clips (the music) play
// through an SDL device of their own with a long buffer, so that with only music playing the
// game and the sound server wake a few times a second; effects keep a short one. While nothing
// is heard on a device (no sound, or every channel muted) it is closed, so neither the game nor
// the sound server wakes for silence; muted effects go on keeping time, and the next sound heard
// opens it again.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.hpp"
#include "platform/audio_file.hpp"

namespace pellavo {

// A clip ready for mixing: interleaved float frames, mono or stereo.
struct MixClip {
    std::vector<float> samples;  // l, r, l, r, ... (or one value a frame)
    int channels = 2;
    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// A streamed clip: its decoder and the frames decoded ahead of the play position. Once a voice
// plays it, only the mixer touches it.
struct MixStream {
    explicit MixStream(std::unique_ptr<AudioStream> s) : source(std::move(s)) {}
    std::unique_ptr<AudioStream> source;
    std::vector<float> buffer;  // interleaved frames, the first of which is frame `first`
    // Frame numbers count within the voice's current pass through the clip; frames held from
    // the pass before are negative.
    std::int64_t first = 0;
    bool ended = false;  // the source has nothing more to give
    bool rewound = false;

    int channels() const { return source ? source->info().channels : 0; }
    std::size_t frames() const { return source ? static_cast<std::size_t>(source->info().frames) : 0; }
    std::int64_t held() const {
        return channels() > 0 ? static_cast<std::int64_t>(buffer.size()) / channels() : 0;
    }
    // Keeps frames [from, to) at hand: drops what lies before, decodes what is missing, and for
    // a loop goes on from the clip's start when the source ends.
    void fill(std::int64_t from, std::int64_t to, bool loop);
};

// Short ramps so that starting a clip that does not begin at zero, or cutting one off, does not
// click: a start rises over kFadeInFrames, a stopped sound falls away over kFadeOutFrames.
inline constexpr int kFadeInFrames = 32;
inline constexpr int kFadeOutFrames = 128;

// One channel as the mixer sees it.
struct MixVoice {
    std::shared_ptr<const MixClip> clip;
    std::shared_ptr<MixStream> stream;  // used instead of clip when set
    float rate_scale = 1;               // clip rate / device rate
    double position = 0;                // in frames, fractional
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    // Started at the same instant as another channel playing the same clip at the same pitch
    // (ten cards turning in one frame): the copies line up sample for sample, so summing them
    // would only clip. It keeps time like any voice but is not heard.
    bool doubled = false;
    bool playing = false;
    int fade_in = 0;    // frames of the start ramp still to go
    int fade_out = -1;  // frames left before a stopped sound is silent; -1 while not stopping
};

// Adds every playing voice into out (interleaved stereo, `frames` frames; out is not cleared)
// and advances it by pitch frames per output frame. A looping voice wraps and interpolates
// across its seam; any other voice stops at its end. A muted or doubled voice advances without
// sound.
// A voice with fade_out >= 0 ramps down and stops when it reaches 0.
void mix_voices(std::span<MixVoice> voices, float* out, std::size_t frames);

// Keeps a mixed buffer inside [-1, 1]: untouched below the knee, rounded off above it.
void limit_output(float* samples, std::size_t count);

// Clips at least this long are streamed; shorter ones are decoded whole.
inline constexpr double kStreamFromSeconds = 5.0;
// A decoded clip no voice holds is let go after this long without a play.
inline constexpr double kKeepUnusedSeconds = 20.0;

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
    // Lets go of decoded clips that have not been played for a while; closes the device once
    // nothing has been heard for kCloseAfterSeconds, and keeps muted channels' time meanwhile.
    void update(double dt) override;

    // Clips decoded in memory now (streamed clips never are).
    std::size_t decoded_clips() const;
    // Whether an SDL device is open (something is heard or was a moment ago).
    bool device_open() const { return outputs_[0].device != 0 || outputs_[1].device != 0; }
    // Whether the music's own device is open.
    bool music_device_open() const { return outputs_[kMusic].device != 0; }

    // Silence for this long closes a device; buffer frames per device period, for effects and
    // for the music.
    static constexpr double kCloseAfterSeconds = 0.5;
    static constexpr int kBufferFrames = 4096;
    static constexpr int kMusicBufferFrames = 16384;

  private:
    // Outputs: effects (short buffer) and streamed clips (long buffer).
    static constexpr int kEffects = 0;
    static constexpr int kMusic = 1;
    int output_of(const MixVoice& v) const { return v.stream && !one_device_ ? kMusic : kEffects; }
    // Where the driver opens only one device at a time (SDL's dummy and web drivers), the music
    // shares the effects' device.
    bool one_device_ = false;
    struct Output {
        SdlAudioDevice* owner = nullptr;
        int kind = kEffects;
        std::uint32_t device = 0;
        // Closing waits for the audio thread's period to end (a fifth of a second seen here):
        // it runs on a thread of its own so that the frame loop never stalls when the game
        // falls silent.
        std::thread closing;
        double silent_for = 0;       // seconds of update() with nothing heard
        bool reopen_failed = false;  // logged once
        std::vector<float> mix;      // the audio thread's float mix, sent as 16-bit
    };
    // Locks both devices (effects first), for changes to what their audio threads read.
    class Lock;

    SdlAudioDevice();
    static void callback(void* output, std::uint8_t* stream, int len);
    bool start_device(int kind, std::string* error);
    void stop_device(int kind);
    // Waits for a close still under way on its own thread.
    void finish_closing(int kind);
    // Anything that the output would make heard: a voice playing unmuted at some volume, or a
    // stopped sound still fading out.
    bool audible(int kind) const;
    // Opens a device again when something is to be heard on it.
    void wake();
    // While an output is closed: its muted voices move on by dt as the mixer would move them.
    void advance_silent(int kind, double dt);

    struct Clip {
        std::filesystem::path file;
        AudioFileInfo info;
        std::shared_ptr<const MixClip> decoded;  // short clips, once played
        double last_play = 0;
        bool streamed() const { return info.seconds() >= kStreamFromSeconds; }
    };
    Clip* find_or_probe(const std::string& clip);
    void fail(const std::string& clip, const std::string& error);

    struct Slot {
        bool open = false;
        MixVoice voice;
    };
    Output outputs_[2];
    int rate_ = kRate;
    double clock_ = 0;  // seconds of update()
    double last_sweep_ = 0;
    std::map<std::string, Clip> clips_;   // main thread only
    std::map<std::string, bool> failed_;  // logged once each
    // Keeps the sound a channel was playing fading out for a moment after a stop or restart
    // (or hands it to a doubled copy, which is then heard instead).
    void release(const MixVoice& v);

    std::vector<Slot> slots_;  // shared with the audio threads: change under Lock
    // Likewise; sounds fading out after a stop, one list for each output.
    std::vector<MixVoice> releases_[2];
};

// Installs the SDL device as the process-wide audio device; when no device opens (no sound
// card), installs the null device instead, writes one line to stderr and returns false.
bool install_sdl_audio();

}  // namespace pellavo
