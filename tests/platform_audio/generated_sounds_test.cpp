// The clips the build synthesizes: every clip the game loads is there, levels leave headroom,
// effects start and end quietly, and every music loop is long and wraps without a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/sdl/sdl_audio.hpp"
#include "services/sound_clips.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kSounds = fs::path(PELLAVO_ASSETS_DIR) / "SoundOgg";

struct Header {
    int channels = 0, rate = 0, bits = 0;
};

Header read_header(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    char h[36] = {};
    in.read(h, sizeof h);
    Header r;
    r.channels = static_cast<unsigned char>(h[22]) | (static_cast<unsigned char>(h[23]) << 8);
    for (int i = 3; i >= 0; --i) r.rate = (r.rate << 8) | static_cast<unsigned char>(h[24 + i]);
    r.bits = static_cast<unsigned char>(h[34]) | (static_cast<unsigned char>(h[35]) << 8);
    return r;
}

double peak_db(const pellavo::MixClip& c) {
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
        const Header h = read_header(file);
        EXPECT_EQ(h.rate, 44100);
        EXPECT_EQ(h.bits, 16);
        auto clip = pellavo::load_wav_clip(file, 44100);
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR((*it)["seconds"].get<double>(), clip->frames() / 44100.0, 1e-6);
    }
}

TEST_F(GeneratedSounds, EffectsPeakNearMinusThreeAndStartAndEndSilent) {
    for (const auto& e : manifest["clips"]) {
        if (e["loop"].get<bool>()) continue;
        SCOPED_TRACE(e["path"].get<std::string>());
        auto clip = pellavo::load_wav_clip(kSounds / e["file"].get<std::string>(), 44100);
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(peak_db(*clip), -3.0, 0.3);
        EXPECT_LT(e["seconds"].get<double>(), 4.0);
        EXPECT_LT(std::abs(clip->samples.front()), 0.01f);
        EXPECT_LT(std::abs(clip->samples.back()), 0.01f);
    }
}

TEST_F(GeneratedSounds, MusicLoopsAreLongQuieterAndSeamless) {
    int loops = 0;
    for (const auto& e : manifest["clips"]) {
        if (!e["loop"].get<bool>()) continue;
        ++loops;
        SCOPED_TRACE(e["path"].get<std::string>());
        auto clip = pellavo::load_wav_clip(kSounds / e["file"].get<std::string>(), 44100);
        ASSERT_NE(clip, nullptr);
        EXPECT_GE(clip->frames(), 30u * 44100u);
        EXPECT_LT(peak_db(*clip), -5.0);
        EXPECT_EQ(read_header(kSounds / e["file"].get<std::string>()).channels, 2);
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
