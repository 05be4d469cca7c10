#pragma once
// The headless audio device: nothing is heard, but every channel keeps time, so a clip stops
// playing when its length (read from clips.json, or a default) has run at its pitch, and every
// play is written to a log that tests and automation read.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/audio.hpp"

namespace pellavo {

class NullAudioDevice final : public AudioDevice {
  public:
    static constexpr double kDefaultClipLength = 0.5;
    static constexpr std::size_t kMaxLog = 10000;

    struct PlayRecord {
        ChannelId channel;
        std::string clip;
        float volume;
        float pitch;
        bool loop;
    };

    // Reads clip lengths from ASSETS/SoundOgg/clips.json when it is there. Without a dir the
    // engine's assets dir is used, read again whenever it changes.
    NullAudioDevice() = default;
    explicit NullAudioDevice(const std::filesystem::path& assets_dir);

    std::string_view name() const override { return "null"; }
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
    void update(double dt) override;

    // Lengths by clip path; replaces what clips.json said for the clips given.
    void set_clip_length(const std::string& clip, double seconds) { overrides_[clip] = seconds; }
    bool read_clip_lengths(const std::filesystem::path& clips_json) const;

    const std::vector<PlayRecord>& log() const { return log_; }
    void clear_log() { log_.clear(); }
    int open_channels() const;
    // What a channel plays now ("" when it is stopped or unknown).
    std::string playing_clip(ChannelId ch) const;
    double position(ChannelId ch) const;

  private:
    struct Channel {
        bool open = false;
        bool playing = false;
        std::string clip;
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        bool mute = false;
        double position = 0;  // seconds into the clip
        double length = 0;
    };
    void follow_assets_dir() const;
    Channel* find(ChannelId ch);
    const Channel* find(ChannelId ch) const;

    bool follow_engine_assets_ = true;
    mutable std::filesystem::path read_from_;
    mutable std::map<std::string, double> lengths_;  // from clips.json
    std::map<std::string, double> overrides_;        // set by hand
    std::vector<Channel> channels_;
    std::vector<PlayRecord> log_;
};

// The current device if it is the null device, else nullptr.
NullAudioDevice* null_audio_device();

}  // namespace pellavo
