/*
 * Keeps time for sounds that are never heard. play() copies a clip's length into its channel,
 * update() moves the position on by elapsed time times pitch, and a channel that reaches the
 * length stops or, when looping, wraps. Lengths come from the hand-set values first, then the
 * table read from clips.json, then the default. Channel ids are indexes into one vector whose
 * closed slots are used again, and calls on an id that is not open change nothing.
 */
#include "platform/null_audio.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/log.hpp"
#include "platform/resources.hpp"

namespace pellavo {

namespace {
std::filesystem::path manifest_in(const std::filesystem::path& assets) {
    return assets / "SoundOgg" / "clips.json";
}
}  // namespace

// A device given its own directory keeps that table: with following off, a later change of the
// engine's assets directory does not replace its lengths.
NullAudioDevice::NullAudioDevice(const std::filesystem::path& assets_dir) : follow_engine_assets_(false) {
    std::error_code ec;
    if (!assets_dir.empty() && std::filesystem::exists(manifest_in(assets_dir), ec))
        read_clip_lengths(manifest_in(assets_dir));
}

void NullAudioDevice::follow_assets_dir() const {
    if (!follow_engine_assets_) return;
    const auto& dir = pellavo::assets_dir();
    if (dir == read_from_) return;
    // Recorded before the read, so a directory without a manifest is checked once and not on every
    // length lookup. Hand-set lengths live in overrides_ and survive the clear.
    read_from_ = dir;
    lengths_.clear();
    std::error_code ec;
    if (!dir.empty() && std::filesystem::exists(manifest_in(dir), ec)) read_clip_lengths(manifest_in(dir));
}

bool NullAudioDevice::read_clip_lengths(const std::filesystem::path& clips_json) const {
    std::ifstream in(clips_json);
    if (!in) return false;
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.contains("clips") || !j["clips"].is_array()) {
        log_warning("audio: " + clips_json.string() + ": no \"clips\" list; clips last " +
                    std::to_string(kDefaultClipLength) + " s");
        return false;
    }
    for (const auto& c : j["clips"]) {
        if (!c.is_object() || !c.contains("path") || !c["path"].is_string() || !c.contains("seconds") ||
            !c["seconds"].is_number())
            continue;
        double s = c["seconds"].get<double>();
        // Zero is a valid length and ends the clip at the next update that moves time on. A
        // negative one is dropped, so this entry leaves the table as it was.
        if (s >= 0) lengths_[c["path"].get<std::string>()] = s;
    }
    return true;
}

bool NullAudioDevice::load(const std::string& clip) { return !clip.empty(); }

double NullAudioDevice::clip_length(const std::string& clip) const {
    if (clip.empty()) return 0;
    if (auto o = overrides_.find(clip); o != overrides_.end()) return o->second;
    follow_assets_dir();
    auto it = lengths_.find(clip);
    return it == lengths_.end() ? kDefaultClipLength : it->second;
}

NullAudioDevice::Channel* NullAudioDevice::find(ChannelId ch) {
    if (ch < 0 || ch >= static_cast<ChannelId>(channels_.size()) || !channels_[ch].open) return nullptr;
    return &channels_[ch];
}

const NullAudioDevice::Channel* NullAudioDevice::find(ChannelId ch) const {
    return const_cast<NullAudioDevice*>(this)->find(ch);
}

// Takes the lowest closed slot before growing: with 0, 1 and 2 open and 1 closed again, the next
// two calls return 1 and 3. An id kept after close_channel() may therefore name a different user's
// channel later.
ChannelId NullAudioDevice::open_channel() {
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (!channels_[i].open) {
            channels_[i] = Channel{};
            channels_[i].open = true;
            return static_cast<ChannelId>(i);
        }
    channels_.push_back(Channel{});
    channels_.back().open = true;
    return static_cast<ChannelId>(channels_.size() - 1);
}

void NullAudioDevice::close_channel(ChannelId ch) {
    if (auto* c = find(ch)) *c = Channel{};
}

void NullAudioDevice::play(ChannelId ch, const std::string& clip, float volume, float pitch, bool loop) {
    auto* c = find(ch);
    if (!c) return;
    c->clip = clip;
    c->volume = volume;
    c->pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    c->loop = loop;
    c->position = 0;
    // Fixed for this play: a length set or read afterwards counts from the next play() on.
    c->length = clip_length(clip);
    c->playing = !clip.empty();
    if (c->playing) {
        // A long headless run must not grow the log without end; readers clear it often.
        if (log_.size() >= kMaxLog) log_.erase(log_.begin(), log_.begin() + kMaxLog / 2);
        // The record holds the pitch as asked for, while the channel runs at the clamped one.
        log_.push_back({ch, clip, volume, pitch, loop});
    }
}

void NullAudioDevice::stop(ChannelId ch) {
    if (auto* c = find(ch)) {
        c->playing = false;
        c->position = 0;
    }
}

void NullAudioDevice::set_volume(ChannelId ch, float volume) {
    if (auto* c = find(ch)) c->volume = volume;
}
void NullAudioDevice::set_pitch(ChannelId ch, float pitch) {
    if (auto* c = find(ch)) c->pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
}
void NullAudioDevice::set_loop(ChannelId ch, bool loop) {
    if (auto* c = find(ch)) c->loop = loop;
}
void NullAudioDevice::set_mute(ChannelId ch, bool mute) {
    if (auto* c = find(ch)) c->mute = mute;
}

bool NullAudioDevice::is_playing(ChannelId ch) const {
    auto* c = find(ch);
    return c && c->playing;
}

void NullAudioDevice::update(double dt) {
    if (dt <= 0) return;
    for (auto& c : channels_) {
        if (!c.open || !c.playing) continue;
        c.position += dt * c.pitch;
        // A 0.5 s clip at pitch 1 stepped by 0.2 stands at 0.2, then 0.4, then 0.6: it stops and
        // returns to 0, or, looping, goes on from 0.1. The length test below keeps fmod from
        // dividing by zero.
        if (c.position < c.length) continue;
        if (c.loop && c.length > 0) {
            c.position = std::fmod(c.position, c.length);
        } else {
            c.playing = false;
            c.position = 0;
        }
    }
}

int NullAudioDevice::open_channels() const {
    return static_cast<int>(
        std::count_if(channels_.begin(), channels_.end(), [](const Channel& c) { return c.open; }));
}

std::string NullAudioDevice::playing_clip(ChannelId ch) const {
    auto* c = find(ch);
    return (c && c->playing) ? c->clip : std::string();
}

double NullAudioDevice::position(ChannelId ch) const {
    auto* c = find(ch);
    return c ? c->position : 0;
}

NullAudioDevice* null_audio_device() { return dynamic_cast<NullAudioDevice*>(&audio_device()); }

}  // namespace pellavo
