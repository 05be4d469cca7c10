// The clips the build synthesizes: every clip the game loads is there, levels leave headroom,
// effects start and end quietly, and every music loop is long and wraps without a step, all
// as they come out of the compressed files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/audio_file.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_clips.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kSounds = fs::path(PELLAVO_ASSETS_DIR) / "SoundOgg";

double peak_db(const pellavo::DecodedAudio& c) {
    float p = 0;
    for (float v : c.samples) p = std::max(p, std::abs(v));
    return 20 * std::log10(std::max(p, 1e-9f));
}

class GeneratedSounds : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(kSounds / "clips.json"))
            GTEST_SKIP() << "no generated sounds in " << kSounds << " (build pellavo_sounds)";
        std::ifstream in(kSounds / "clips.json");
        manifest = nlohmann::json::parse(in);
    }
    nlohmann::json manifest;
};

TEST_F(GeneratedSounds, EveryClipTheGameLoadsIsListedAndReadable) {
    for (const auto& c : SoundClips::sound_clip_paths) {
        SCOPED_TRACE(std::string(c.path));
        auto it = std::find_if(manifest["clips"].begin(), manifest["clips"].end(),
                               [&](const nlohmann::json& e) { return e["path"] == std::string(c.path); });
        ASSERT_NE(it, manifest["clips"].end());
        const fs::path file = kSounds / (*it)["file"].get<std::string>();
        EXPECT_EQ(file.extension(), ".ogg");
        std::string error;
        auto info = pellavo::probe_ogg(file, &error);
        ASSERT_TRUE(info) << error;
        EXPECT_EQ(info->rate, 44100);
        EXPECT_EQ(info->channels, (*it)["channels"].get<int>());
        EXPECT_EQ(info->frames, (*it)["frames"].get<std::uint64_t>()) << "lengths are exact";
        EXPECT_NEAR((*it)["seconds"].get<double>(), info->seconds(), 1e-6);
    }
}

TEST_F(GeneratedSounds, EffectsPeakNearMinusThreeAndStartAndEndSilent) {
    for (const auto& e : manifest["clips"]) {
        if (e["loop"].get<bool>()) continue;
        SCOPED_TRACE(e["path"].get<std::string>());
        auto clip = pellavo::decode_ogg(kSounds / e["file"].get<std::string>());
        ASSERT_TRUE(clip);
        // Compression moves peaks by a fraction of a decibel.
        EXPECT_NEAR(peak_db(*clip), -3.0, 0.6);
        EXPECT_LT(e["seconds"].get<double>(), 4.0);
        // An attack on the first frame leaves a little codec noise there (under -30 dB); the
        // mixer's start ramp covers that.
        EXPECT_LT(std::abs(clip->samples.front()), 0.03f);
        EXPECT_LT(std::abs(clip->samples.back()), 0.01f);
    }
}

TEST_F(GeneratedSounds, MusicLoopsAreLongQuieterAndSeamless) {
    int loops = 0;
    for (const auto& e : manifest["clips"]) {
        if (!e["loop"].get<bool>()) continue;
        ++loops;
        SCOPED_TRACE(e["path"].get<std::string>());
        auto clip = pellavo::decode_ogg(kSounds / e["file"].get<std::string>());
        ASSERT_TRUE(clip);
        EXPECT_GE(clip->frames(), 30u * 44100u);
        EXPECT_LT(peak_db(*clip), -5.0);
        EXPECT_EQ(clip->info.channels, 2);
        // The step from the last frame to the first must look like any step inside the loop.
        const std::size_t n = clip->frames();
        for (int ch = 0; ch < 2; ++ch) {
            std::vector<float> steps;
            steps.reserve(n);
            for (std::size_t i = 1; i < n; ++i)
                steps.push_back(std::abs(clip->samples[2 * i + ch] - clip->samples[2 * (i - 1) + ch]));
            std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
            const float p99 = steps[steps.size() * 99 / 100];
            const float seam = std::abs(clip->samples[ch] - clip->samples[2 * (n - 1) + ch]);
            EXPECT_LE(seam, p99) << "channel " << ch;
        }
    }
    EXPECT_EQ(loops, 4);
}

}  // namespace
