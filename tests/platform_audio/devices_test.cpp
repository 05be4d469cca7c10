// The null device's clock and log, channels across device changes, and the SDL device on the
// dummy driver (no sound card needed).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/null_audio.hpp"
#include "platform/resources.hpp"
#include "platform/sdl/sdl_audio.hpp"

namespace fs = std::filesystem;
using namespace pellavo;

namespace {

fs::path temp_dir(const std::string& tag) {
    auto d = fs::temp_directory_path() / ("pellavo-audio-" + std::to_string(::getpid()) + "-" + tag);
    fs::remove_all(d);
    fs::create_directories(d / "SoundOgg");
    return d;
}

void write_file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A 16-bit mono 44.1 kHz WAV with the given samples.
void write_wav(const fs::path& p, const std::vector<std::int16_t>& s) {
    std::ofstream f(p, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + 2 * static_cast<std::uint32_t>(s.size()));
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(2 * static_cast<std::uint32_t>(s.size()));
    f.write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(2 * s.size()));
}

class AudioDeviceTest : public ::testing::Test {
  protected:
    void TearDown() override { set_audio_device(nullptr); }
};

TEST_F(AudioDeviceTest, NullDeviceKeepsTimeAtPitchAndLogsEveryPlay) {
    auto dir = temp_dir("null");
    write_file(
        dir / "SoundOgg" / "clips.json",
        R"({"clips":[{"path":"SoundOgg/a","seconds":1.0},{"path":"SoundOgg/b","seconds":0.25},{"path":3}]})");
    NullAudioDevice d(dir);
    EXPECT_DOUBLE_EQ(d.clip_length("SoundOgg/a"), 1.0);
    EXPECT_DOUBLE_EQ(d.clip_length("SoundOgg/unlisted"), NullAudioDevice::kDefaultClipLength);

    ChannelId slow = d.open_channel(), fast = d.open_channel(), loop = d.open_channel();
    d.play(slow, "SoundOgg/a", 0.7f, 0.5f, false);
    d.play(fast, "SoundOgg/a", 1.0f, 2.0f, false);
    d.play(loop, "SoundOgg/b", 1.0f, 1.0f, true);
    d.update(0.6);
    EXPECT_TRUE(d.is_playing(slow));
    EXPECT_FALSE(d.is_playing(fast)) << "1 s at pitch 2 is over after 0.5 s";
    EXPECT_TRUE(d.is_playing(loop));
    d.update(1.5);
    EXPECT_FALSE(d.is_playing(slow)) << "and at pitch 0.5 after 2 s";
    EXPECT_TRUE(d.is_playing(loop));
    EXPECT_NEAR(d.position(loop), 0.1, 1e-9);
    d.stop(loop);
    EXPECT_FALSE(d.is_playing(loop));

    ASSERT_EQ(d.log().size(), 3u);
    EXPECT_EQ(d.log()[0].clip, "SoundOgg/a");
    EXPECT_FLOAT_EQ(d.log()[0].volume, 0.7f);
    EXPECT_FLOAT_EQ(d.log()[0].pitch, 0.5f);
    EXPECT_TRUE(d.log()[2].loop);
    d.clear_log();
    EXPECT_TRUE(d.log().empty());
    fs::remove_all(dir);
}

TEST_F(AudioDeviceTest, NullDeviceReadsTheEngineAssetsDirWhenItChanges) {
    auto a = temp_dir("assets-a"), b = temp_dir("assets-b");
    write_file(a / "SoundOgg" / "clips.json", R"({"clips":[{"path":"SoundOgg/x","seconds":2}]})");
    write_file(b / "SoundOgg" / "clips.json", "not json");
    NullAudioDevice d;
    set_assets_dir(a);
    EXPECT_DOUBLE_EQ(d.clip_length("SoundOgg/x"), 2.0);
    set_assets_dir(b);
    EXPECT_DOUBLE_EQ(d.clip_length("SoundOgg/x"), NullAudioDevice::kDefaultClipLength)
        << "a broken list means defaults";
    fs::remove_all(a);
    fs::remove_all(b);
}

TEST_F(AudioDeviceTest, ChannelsReopenOnANewDeviceAndKeepTheirSettings) {
    auto first = std::make_unique<NullAudioDevice>(fs::path());
    first->set_clip_length("SoundOgg/m", 10);
    auto* d1 = first.get();
    set_audio_device(std::move(first));
    AudioChannel ch;
    ch.set_clip(AudioClip("SoundOgg/m"));
    ch.set_volume(0.4f);
    ch.set_loop(true);
    ch.play();
    EXPECT_TRUE(ch.is_playing());
    EXPECT_EQ(d1->open_channels(), 1);

    auto second = std::make_unique<NullAudioDevice>(fs::path());
    auto* d2 = second.get();
    set_audio_device(std::move(second));
    EXPECT_FALSE(ch.is_playing()) << "nothing plays on the new device yet";
    ch.play();
    ASSERT_EQ(d2->log().size(), 1u);
    EXPECT_FLOAT_EQ(d2->log()[0].volume, 0.4f);
    EXPECT_TRUE(d2->log()[0].loop);

    ch.set_clip(AudioClip("SoundOgg/other"));
    EXPECT_FALSE(ch.is_playing()) << "a different clip stops the old one";
    ch.set_clip(AudioClip());
    ch.play();
    EXPECT_FALSE(ch.is_playing()) << "an empty clip plays nothing";
}

TEST_F(AudioDeviceTest, AudioSourceStopsWithItsObjectAndClosesWithIt) {
    Engine::boot(EngineConfig{temp_dir("source"), {}, 1, {}});
    auto dev = std::make_unique<NullAudioDevice>(fs::path());
    auto* d = dev.get();
    set_audio_device(std::move(dev));
    GameObject* go = GameObject::create("speaker");
    auto* src = go->add_component<AudioSource>();
    src->set_clip(AudioClip("SoundOgg/a"));
    src->play();
    EXPECT_TRUE(src->is_playing());
    go->set_active(false);
    EXPECT_FALSE(src->is_playing());
    GameObject::destroy(go);
    Engine::step(1.0f / 60);
    EXPECT_EQ(d->open_channels(), 0);
    Engine::shutdown();
}

TEST(WavClip, LoadsMonoAsStereoFloatAndNamesTheFileItCannotRead) {
    auto dir = temp_dir("wav");
    write_wav(dir / "t.wav", {0, 16384, -32768, 32767});
    auto clip = load_wav_clip(dir / "t.wav", 44100);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->frames(), 4u);
    const float want[] = {0.0f, 0.5f, -1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(clip->samples[2 * i], want[i], 1e-3);
        EXPECT_NEAR(clip->samples[2 * i + 1], want[i], 1e-3);
    }
    std::string error;
    EXPECT_EQ(load_wav_clip(dir / "missing.wav", 44100, &error), nullptr);
    EXPECT_NE(error.find("missing.wav"), std::string::npos) << error;
    write_file(dir / "bad.wav", "RIFF????WAVEjunk");
    EXPECT_EQ(load_wav_clip(dir / "bad.wav", 44100, &error), nullptr);
    EXPECT_NE(error.find("bad.wav"), std::string::npos) << error;
    fs::remove_all(dir);
}

// Sets an environment variable for the scope of a test.
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    ~EnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(AudioDeviceTest, WithoutASoundDeviceTheGameGoesOnSilentWithOneLine) {
    EnvVar driver("SDL_AUDIODRIVER", "pellavo_no_such_driver");
    ::testing::internal::CaptureStderr();
    bool opened = install_sdl_audio();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened);
    EXPECT_NE(null_audio_device(), nullptr);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("audio"), std::string::npos) << err;
}

TEST_F(AudioDeviceTest, SdlDevicePlaysAndStopsOnTheDummyDriver) {
    EnvVar driver("SDL_AUDIODRIVER", "dummy");
    auto dir = temp_dir("sdl");
    std::vector<std::int16_t> tone(44100);  // one second
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(8000 * std::sin(i * 0.05));
    write_wav(dir / "SoundOgg" / "tone.wav", tone);
    set_assets_dir(dir);

    std::string error;
    auto dev = SdlAudioDevice::open(&error);
    ASSERT_NE(dev, nullptr) << error;
    EXPECT_TRUE(dev->load("SoundOgg/tone"));
    EXPECT_NEAR(dev->clip_length("SoundOgg/tone"), 1.0, 1e-6);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(dev->load("SoundOgg/nothing"));
    EXPECT_FALSE(dev->load("SoundOgg/nothing"));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "a missing clip is reported once: " << err;

    ChannelId ch = dev->open_channel();
    dev->play(ch, "SoundOgg/tone", 1.0f, 1.5f, true);
    EXPECT_TRUE(dev->is_playing(ch));
    dev->set_mute(ch, true);
    EXPECT_TRUE(dev->is_playing(ch));
    dev->stop(ch);
    EXPECT_FALSE(dev->is_playing(ch));
    dev->play(ch, "SoundOgg/nothing", 1.0f, 1.0f, false);
    EXPECT_FALSE(dev->is_playing(ch));
    dev->close_channel(ch);
    EXPECT_FALSE(dev->is_playing(ch));
    dev.reset();
    fs::remove_all(dir);
}

}  // namespace
