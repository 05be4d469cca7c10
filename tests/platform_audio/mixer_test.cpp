// The desktop mixer's arithmetic, without a sound device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/sdl/sdl_audio.hpp"

using pellavo::limit_output;
using pellavo::mix_voices;
using pellavo::MixClip;
using pellavo::MixStream;
using pellavo::MixVoice;

namespace {

// Eight frames: left (i+1)/10, right the same negated.
std::shared_ptr<MixClip> ramp() {
    // Samples are interleaved left, right, with the channel count left at its default; the mono
    // clip further down sets it to 1. The opposite signs make swapped or merged channels visible.
    auto c = std::make_shared<MixClip>();
    for (int i = 0; i < 8; ++i) {
        c->samples.push_back((i + 1) / 10.0f);
        c->samples.push_back(-(i + 1) / 10.0f);
    }
    return c;
}

// Position counts frames, not samples. A new clip is built on each call, so two voices share
// nothing, and no fade is set, so the first frame is expected at full level.
MixVoice voice(float pitch, bool loop, double position = 0) {
    MixVoice v;
    v.clip = ramp();
    v.pitch = pitch;
    v.loop = loop;
    v.position = position;
    v.playing = true;
    return v;
}

std::vector<float> left(const std::vector<float>& out) {
    std::vector<float> l;
    for (std::size_t i = 0; i < out.size(); i += 2) l.push_back(out[i]);
    return l;
}

// The voice is taken by reference: position, fades and the playing flag carry over from one call
// to the next, which the block and fade tests depend on. The buffer starts at zero, so silence
// reads as 0.
std::vector<float> run(MixVoice& v, std::size_t frames) {
    std::vector<float> out(frames * 2, 0.0f);
    mix_voices(std::span<MixVoice>(&v, 1), out.data(), frames);
    return out;
}

void expect_near(const std::vector<float>& got, const std::vector<float>& want) {
    // A fatal check leaves this helper, not the calling test; it keeps the loop from indexing past
    // the shorter vector.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "frame " << i;
}

TEST(Mixer, ResamplesByPitchAndStopsAtTheEnd) {
    struct Case {
        const char* name;
        float pitch;
        bool loop;
        double start;
        std::size_t frames;
        std::vector<float> left;
        bool playing_after;
        double position_after;
    };
    // Output frame k reads clip position start + k x pitch, mixing the two nearest frames. At
    // pitch 0.5 from 7, position 7.5 lies between 0.8 and what follows: silence gives 0.4, while a
    // loop's first frame, 0.1, gives 0.45. From 6 at pitch 2 a loop reads 6, then 8 wrapped to 0,
    // then 2, and is left at 4. A finished voice is back at 0.
    const Case cases[] = {
        {"pitch 1 plays every frame, then silence",
         1,
         false,
         0,
         10,
         {.1f, .2f, .3f, .4f, .5f, .6f, .7f, .8f, 0, 0},
         false,
         0},
        {"pitch 2 skips every other frame", 2, false, 0, 5, {.1f, .3f, .5f, .7f, 0}, false, 0},
        {"pitch 0.5 interpolates between frames", 0.5f, false, 0, 4, {.1f, .15f, .2f, .25f}, true, 2},
        {"a clip fades to silence past its last frame", 0.5f, false, 7, 3, {.8f, .4f, 0}, false, 0},
        {"a loop wraps to its start", 1, true, 5, 6, {.6f, .7f, .8f, .1f, .2f, .3f}, true, 3},
        {"a loop interpolates across its seam", 0.5f, true, 7, 3, {.8f, .45f, .1f}, true, 0.5},
        {"a loop at pitch 2 wraps mid-block", 2, true, 6, 3, {.7f, .1f, .3f}, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MixVoice v = voice(c.pitch, c.loop, c.start);
        expect_near(left(run(v, c.frames)), c.left);
        EXPECT_EQ(v.playing, c.playing_after);
        EXPECT_NEAR(v.position, c.position_after, 1e-9);
    }
}

TEST(Mixer, BlocksOfAnySizeGiveTheSameSound) {
    // The audio thread asks for blocks of whatever size; the seams between them must not show.
    MixVoice whole = voice(0.75f, true);
    // Ten frames of fade reach across the first three blocks below (3, 1 and 7 frames), so a fade
    // restarted at a block edge would show.
    whole.fade_in = 10;
    auto expected = run(whole, 40);
    // Copied after the run, so position and fade are put back to the start. The clip is shared by
    // both voices.
    MixVoice pieces = whole;
    pieces.position = 0;
    pieces.fade_in = 10;
    std::vector<float> got;
    // The sizes add up to the 40 frames above. At pitch 0.75 that is 30 clip frames: three turns
    // of the eight-frame loop, ending at position 6.
    for (std::size_t n : {3u, 1u, 7u, 13u, 16u}) {
        auto part = run(pieces, n);
        got.insert(got.end(), part.begin(), part.end());
    }
    expect_near(got, expected);
    EXPECT_NEAR(pieces.position, whole.position, 1e-9);
}

TEST(Mixer, VolumeMuteAndSumming) {
    MixVoice a = voice(1, false), b = voice(1, false), muted = voice(1, false), doubled = voice(1, false);
    // In frame one this voice gives 0.05 and b gives 0.1, hence 0.15 on the left and -0.15 on the
    // right.
    a.volume = 0.5f;
    muted.mute = true;
    doubled.doubled = true;
    // The voices are copied into the vector, so the mixer's changes are seen in vs, not in a, b,
    // muted or doubled.
    std::vector<MixVoice> vs = {a, b, muted, doubled};
    std::vector<float> out(8 * 2, 0.0f);
    mix_voices(vs, out.data(), 4);
    // 0.5 x + x for each frame; the muted and the doubled voice add nothing.
    expect_near(std::vector<float>(out.begin(), out.begin() + 8),
                {.15f, -.15f, .3f, -.3f, .45f, -.45f, .6f, -.6f});
    EXPECT_NEAR(vs[2].position, 4, 1e-9) << "a muted voice keeps time";
    EXPECT_TRUE(vs[2].playing);
    EXPECT_NEAR(vs[3].position, 4, 1e-9);
    mix_voices(vs, out.data() + 8, 6);
    EXPECT_FALSE(vs[2].playing) << "and ends like any other";
    EXPECT_FALSE(vs[3].playing);
}

TEST(Mixer, StartsRampUpAndStoppedSoundsFadeAway) {
    auto flat = std::make_shared<MixClip>();
    // A constant level means that every change in the output comes from a fade. The clip has to
    // outlast both runs below, or its end would be taken for one.
    flat->samples.assign(2 * 1000, 0.5f);
    MixVoice v;
    v.clip = flat;
    v.playing = true;
    v.fade_in = pellavo::kFadeInFrames;
    // Two frames more than the ramp, so index kFadeInFrames, the first at full level, is within
    // the output.
    auto l = left(run(v, pellavo::kFadeInFrames + 2));
    EXPECT_FLOAT_EQ(l[0], 0.0f);
    for (int i = 1; i < pellavo::kFadeInFrames; ++i) EXPECT_GT(l[i], l[i - 1]);
    EXPECT_FLOAT_EQ(l[pellavo::kFadeInFrames], 0.5f);

    // Set on a voice that is already sounding. The first frame still has full level, index
    // kFadeOutFrames is the first silent one, and the voice stops although its clip has not ended.
    v.fade_out = pellavo::kFadeOutFrames;
    l = left(run(v, pellavo::kFadeOutFrames + 10));
    EXPECT_FLOAT_EQ(l[0], 0.5f);
    for (int i = 1; i < pellavo::kFadeOutFrames; ++i) EXPECT_LT(l[i], l[i - 1]);
    for (int i = pellavo::kFadeOutFrames; i < pellavo::kFadeOutFrames + 10; ++i) EXPECT_FLOAT_EQ(l[i], 0.0f);
    EXPECT_FALSE(v.playing);
}

TEST(Mixer, AVoiceWithoutAClipStops) {
    MixVoice v;
    v.playing = true;
    run(v, 4);
    EXPECT_FALSE(v.playing);
    auto empty = voice(1, true);
    // With zero frames there is no position to wrap to, so a loop that waits to come back into
    // range would hang.
    empty.clip = std::make_shared<MixClip>();
    run(empty, 4);
    EXPECT_FALSE(empty.playing) << "an empty loop must not spin";
}

// A stream over frames in memory that counts how often it is read and rewound.
class FakeStream final : public pellavo::AudioStream {
  public:
    // The samples are interleaved, so the frame count is their number divided by the channels.
    FakeStream(std::vector<float> samples, int channels) : samples_(std::move(samples)) {
        info_.channels = channels;
        info_.rate = 44100;
        info_.frames = samples_.size() / channels;
    }
    const pellavo::AudioFileInfo& info() const override { return info_; }
    // Counts are in frames and are scaled by the channels for the copy. Reads at the end return 0
    // and still raise the counter.
    std::size_t read(float* out, std::size_t max_frames) override {
        const std::size_t n = std::min<std::size_t>(max_frames, info_.frames - at_);
        std::copy_n(samples_.begin() + at_ * info_.channels, n * info_.channels, out);
        at_ += n;
        ++reads;
        return n;
    }
    bool rewind() override {
        at_ = 0;
        ++rewinds;
        return true;
    }
    int reads = 0, rewinds = 0;

  private:
    std::vector<float> samples_;
    pellavo::AudioFileInfo info_;
    std::size_t at_ = 0;
};

TEST(Mixer, AStreamedVoiceSoundsLikeTheWholeClipAndHoldsLittle) {
    // 3000 mono frames of a ramp with a jump, so any misplaced frame shows.
    std::vector<float> mono(3000);
    // Values climb from -0.5 to 0.5 over 701 frames and drop back. 3000 is no multiple of 701: the
    // last frame is about -0.22 and the first -0.5, so the loop seam is a step too.
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<float>(i % 701) / 700.0f - 0.5f;
    struct Case {
        const char* name;
        float pitch;
        bool loop;
        std::size_t frames;
    };
    const Case cases[] = {
        {"a loop at pitch 1 across three seams", 1, true, 10000},
        {"a loop raised in pitch", 1.7f, true, 9000},
        {"a loop lowered in pitch", 0.6f, true, 12000},
        {"a clip that ends", 1.3f, false, 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto whole = std::make_shared<MixClip>();
        whole->channels = 1;
        whole->samples = mono;
        MixVoice in_memory;
        in_memory.clip = whole;
        auto fake = std::make_unique<FakeStream>(mono, 1);
        // Taken before the stream is moved away, to read the counters later; it stays good while
        // the voice holds the MixStream.
        FakeStream* source = fake.get();
        MixVoice streamed;
        streamed.stream = std::make_shared<MixStream>(std::move(fake));
        for (MixVoice* v : {&in_memory, &streamed}) {
            v->pitch = c.pitch;
            v->loop = c.loop;
            v->playing = true;
            v->fade_in = pellavo::kFadeInFrames;
        }
        std::vector<float> want = run(in_memory, c.frames), got;
        std::int64_t most_held = 0;
        // Blocks of 100, 237, 374, 511, 148 and so on, so edges fall at shifting places. done
        // grows by the old block before the next size is worked out, and the last block is cut to
        // fit.
        for (std::size_t done = 0, block = 100; done < c.frames; done += block, block = block % 500 + 137) {
            auto part = run(streamed, std::min(block, c.frames - done));
            got.insert(got.end(), part.begin(), part.end());
            most_held = std::max(most_held, streamed.stream->held());
        }
        expect_near(got, want);
        EXPECT_EQ(streamed.playing, in_memory.playing);
        EXPECT_NEAR(streamed.position, in_memory.position, 1e-6);
        // The clip has 3000 frames, so a stream that simply kept everything would fail here.
        EXPECT_LT(most_held, 2000) << "only the frames ahead of the play position are kept";
        if (c.loop) {
            EXPECT_GE(source->rewinds, 2);
        }
    }
}

TEST(Mixer, AStreamThatEndsEarlyStopsItsVoice) {
    // The headers promise 1000 frames; the data stops after 300.
    class Short final : public pellavo::AudioStream {
      public:
        // Channels, rate, frames: a stereo header that claims more than read delivers.
        Short() { info_ = {2, 44100, 1000}; }
        const pellavo::AudioFileInfo& info() const override { return info_; }
        std::size_t read(float* out, std::size_t max_frames) override {
            const std::size_t n = std::min<std::size_t>(max_frames, 300 - at_);
            std::fill_n(out, n * 2, 0.25f);
            at_ += n;
            return n;
        }
        bool rewind() override { return false; }

      private:
        pellavo::AudioFileInfo info_;
        std::size_t at_ = 0;
    };
    MixVoice v;
    v.stream = std::make_shared<MixStream>(std::make_unique<Short>());
    v.loop = true;
    v.playing = true;
    // 400 frames lie within the promised 1000 but past the real 300: index 100 has data, index 350
    // must be silent.
    auto l = left(run(v, 400));
    EXPECT_FLOAT_EQ(l[100], 0.25f);
    EXPECT_FLOAT_EQ(l[350], 0.0f);
    EXPECT_FALSE(v.playing) << "a loop that cannot rewind must not spin on silence";
}

TEST(Mixer, LimiterKeepsQuietSoundAndNeverPassesFullScale) {
    std::vector<float> s = {0.0f, 0.5f, -0.8f, 0.9f, -1.5f, 3.0f, 100.0f, -1e6f};
    limit_output(s.data(), s.size());
    EXPECT_FLOAT_EQ(s[0], 0.0f);
    EXPECT_FLOAT_EQ(s[1], 0.5f);
    EXPECT_FLOAT_EQ(s[2], -0.8f);
    for (float v : s) EXPECT_LE(std::abs(v), 1.0f);
    EXPECT_GT(s[3], 0.8f);
    EXPECT_LT(s[4], -0.9f);
    // Both inputs are far over full scale, yet the curve must still tell 3 from 100 instead of
    // flattening both to one value.
    EXPECT_GT(s[6], s[5]) << "louder stays louder";
    EXPECT_LT(s[7], 0.0f);
}

}  // namespace
