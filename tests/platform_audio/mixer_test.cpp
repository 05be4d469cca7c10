// The desktop mixer's arithmetic, without a sound device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/sdl/sdl_audio.hpp"

using pellavo::limit_output;
using pellavo::mix_voices;
using pellavo::MixClip;
using pellavo::MixVoice;

namespace {

// Eight frames: left (i+1)/10, right the same negated.
std::shared_ptr<MixClip> ramp() {
    auto c = std::make_shared<MixClip>();
    for (int i = 0; i < 8; ++i) {
        c->samples.push_back((i + 1) / 10.0f);
        c->samples.push_back(-(i + 1) / 10.0f);
    }
    return c;
}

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

std::vector<float> run(MixVoice& v, std::size_t frames) {
    std::vector<float> out(frames * 2, 0.0f);
    mix_voices(std::span<MixVoice>(&v, 1), out.data(), frames);
    return out;
}

void expect_near(const std::vector<float>& got, const std::vector<float>& want) {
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
    whole.fade_in = 10;
    auto expected = run(whole, 40);
    MixVoice pieces = whole;
    pieces.position = 0;
    pieces.fade_in = 10;
    std::vector<float> got;
    for (std::size_t n : {3u, 1u, 7u, 13u, 16u}) {
        auto part = run(pieces, n);
        got.insert(got.end(), part.begin(), part.end());
    }
    expect_near(got, expected);
    EXPECT_NEAR(pieces.position, whole.position, 1e-9);
}

TEST(Mixer, VolumeMuteAndSumming) {
    MixVoice a = voice(1, false), b = voice(1, false), muted = voice(1, false);
    a.volume = 0.5f;
    muted.mute = true;
    std::vector<MixVoice> vs = {a, b, muted};
    std::vector<float> out(8 * 2, 0.0f);
    mix_voices(vs, out.data(), 4);
    // 0.5 x + x for each frame; the muted voice adds nothing.
    expect_near(std::vector<float>(out.begin(), out.begin() + 8),
                {.15f, -.15f, .3f, -.3f, .45f, -.45f, .6f, -.6f});
    EXPECT_NEAR(vs[2].position, 4, 1e-9) << "a muted voice keeps time";
    EXPECT_TRUE(vs[2].playing);
    mix_voices(vs, out.data() + 8, 6);
    EXPECT_FALSE(vs[2].playing) << "and ends like any other";
}

TEST(Mixer, StartsRampUpAndStoppedSoundsFadeAway) {
    auto flat = std::make_shared<MixClip>();
    flat->samples.assign(2 * 1000, 0.5f);
    MixVoice v;
    v.clip = flat;
    v.playing = true;
    v.fade_in = pellavo::kFadeInFrames;
    auto l = left(run(v, pellavo::kFadeInFrames + 2));
    EXPECT_FLOAT_EQ(l[0], 0.0f);
    for (int i = 1; i < pellavo::kFadeInFrames; ++i) EXPECT_GT(l[i], l[i - 1]);
    EXPECT_FLOAT_EQ(l[pellavo::kFadeInFrames], 0.5f);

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
    empty.clip = std::make_shared<MixClip>();
    run(empty, 4);
    EXPECT_FALSE(empty.playing) << "an empty loop must not spin";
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
    EXPECT_GT(s[6], s[5]) << "louder stays louder";
    EXPECT_LT(s[7], 0.0f);
}

}  // namespace
