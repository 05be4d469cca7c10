// The null device's clock and log, channels across device changes, and the SDL device on the
// dummy driver (no sound card needed).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/audio.hpp"
#include "platform/audio_file.hpp"
#include "platform/engine.hpp"
#include "platform/null_audio.hpp"
#include "platform/resources.hpp"
#include "platform/sdl/sdl_audio.hpp"

namespace fs = std::filesystem;
using namespace pellavo;

namespace {

// The process id keeps runs that share the machine apart, and a directory left from an earlier run
// under the same name is cleared first. SoundOgg is made here because the tests write clip files
// straight into it.
fs::path temp_dir(const std::string& tag) {
    auto d = fs::temp_directory_path() / ("pellavo-audio-" + std::to_string(::getpid()) + "-" + tag);
    fs::remove_all(d);
    fs::create_directories(d / "SoundOgg");
    return d;
}

// The temporary stream is closed at the end of the statement, so the text has been written out
// before the next line reads it.
void write_file(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

const fs::path kGenerated = fs::path(PELLAVO_ASSETS_DIR) / "SoundOgg";

// A generated clip copied into dir/SoundOgg under a name of the test's choosing.
bool copy_generated(const std::string& clip, const fs::path& dir, const std::string& as) {
    // With an error code the copy reports failure instead of throwing, so a tree without generated
    // sounds makes the caller skip its test.
    std::error_code ec;
    fs::copy_file(kGenerated / (clip + ".ogg"), dir / "SoundOgg" / (as + ".ogg"),
                  fs::copy_options::overwrite_existing, ec);
    return !ec;
}

class AudioDeviceTest : public ::testing::Test {
  protected:
    // Drops the device a test has installed, so that the next one does not play into it.
    void TearDown() override { set_audio_device(nullptr); }
};

TEST_F(AudioDeviceTest, NullDeviceKeepsTimeAtPitchAndLogsEveryPlay) {
    auto dir = temp_dir("null");
    // The last entry has a number for a path and no length; it must not spoil the two good ones
    // before it.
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
    // A play ends once elapsed time multiplied by pitch reaches the clip's length. After 0.6 s the
    // slow channel is 0.3 s into its 1 s clip and the fast one 1.2 s, past the end.
    d.update(0.6);
    EXPECT_TRUE(d.is_playing(slow));
    EXPECT_FALSE(d.is_playing(fast)) << "1 s at pitch 2 is over after 0.5 s";
    EXPECT_TRUE(d.is_playing(loop));
    d.update(1.5);
    EXPECT_FALSE(d.is_playing(slow)) << "and at pitch 0.5 after 2 s";
    EXPECT_TRUE(d.is_playing(loop));
    // 2.1 s have gone by in all: eight rounds of 0.25 s make 2.0, which leaves 0.1.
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
    // Made without a directory, it goes by the engine's assets directory when asked for a length,
    // so the set_assets_dir calls after this line still count.
    NullAudioDevice d;
    set_assets_dir(a);
    EXPECT_DOUBLE_EQ(d.clip_length("SoundOgg/x"), 2.0);
    set_assets_dir(b);
    // The 2 s read from the first directory must be forgotten, not kept because the second list
    // cannot be parsed.
    EXPECT_DOUBLE_EQ(d.clip_length("SoundOgg/x"), NullAudioDevice::kDefaultClipLength)
        << "a broken list means defaults";
    fs::remove_all(a);
    fs::remove_all(b);
}

TEST_F(AudioDeviceTest, ChannelsReopenOnANewDeviceAndKeepTheirSettings) {
    auto first = std::make_unique<NullAudioDevice>(fs::path());
    first->set_clip_length("SoundOgg/m", 10);
    // Taken before the move, as set_audio_device takes ownership. d1 is good only until the next
    // device is installed.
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
    // The channel holds clip, volume and loop itself and passes them on again here, so the new
    // device's log shows 0.4 and looping without another set call.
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
    // The open channels are counted after a step, which gives the destroyed object the chance to
    // go.
    Engine::step(1.0f / 60);
    EXPECT_EQ(d->open_channels(), 0);
    Engine::shutdown();
}

TEST(OggFile, ProbesDecodesStreamsAndNamesTheFileItCannotRead) {
    auto dir = temp_dir("ogg");
    if (!copy_generated("soundCombo", dir, "t")) GTEST_SKIP() << "no generated sounds in " << kGenerated;
    const fs::path file = dir / "SoundOgg" / "t.ogg";
    auto info = probe_ogg(file);
    auto whole = decode_ogg(file);
    ASSERT_TRUE(info && whole);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(whole->frames(), info->frames);
    EXPECT_GT(info->seconds(), 0.3);

    // Read in uneven blocks, a stream gives the same frames, and again after a rewind.
    auto stream = open_ogg_stream(file);
    ASSERT_NE(stream, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<float> got;
        std::vector<float> block(777);
        // read() gives 0 at the end. The clip has one channel, so a frame is a single float and
        // the count returned is also the number of floats to keep.
        for (std::size_t n; (n = stream->read(block.data(), block.size())) > 0;)
            got.insert(got.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_EQ(got.size(), whole->samples.size()) << "pass " << pass;
        EXPECT_EQ(got, whole->samples) << "pass " << pass;
        ASSERT_TRUE(stream->rewind());
    }

    struct Bad {
        const char* name;
        // Empty means the file is not written at all, "-" that it is written with no content.
        std::string bytes;
    };
    const Bad bad[] = {{"missing.ogg", ""}, {"junk.ogg", "OggS but not really"}, {"empty.ogg", "-"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        if (!b.bytes.empty()) write_file(dir / b.name, b.bytes == "-" ? "" : b.bytes);
        std::string error;
        EXPECT_FALSE(probe_ogg(dir / b.name, &error));
        EXPECT_NE(error.find(b.name), std::string::npos) << error;
        EXPECT_FALSE(decode_ogg(dir / b.name));
        EXPECT_EQ(open_ogg_stream(dir / b.name), nullptr);
    }
    fs::remove_all(dir);
}

// Sets an environment variable for the scope of a test.
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv, which may invalidate the pointer from getenv. The
        // name is kept as a pointer, so it must outlive this object, as a string literal does.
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
    // No value means the variable was unset before, which is not the same as set to an empty
    // string.
    std::optional<std::string> old_;
};

TEST_F(AudioDeviceTest, WithoutASoundDeviceTheGameGoesOnSilentWithOneLine) {
    EnvVar driver("SDL_AUDIODRIVER", "pellavo_no_such_driver");
    ::testing::internal::CaptureStderr();
    // The driver name matches none that SDL has, so opening fails; the call then returns false and
    // leaves a null device installed, so that later plays still have somewhere to go.
    bool opened = install_sdl_audio();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened);
    EXPECT_NE(null_audio_device(), nullptr);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("audio"), std::string::npos) << err;
}

TEST_F(AudioDeviceTest, SdlDeviceStreamsMusicDecodesEffectsOnceAndLetsThemGo) {
    // Declared before the device, so the variable is put back only after the device is gone.
    EnvVar driver("SDL_AUDIODRIVER", "dummy");
    auto dir = temp_dir("sdl");
    if (!copy_generated("soundButton", dir, "tone") || !copy_generated("soundBgmMenu", dir, "music"))
        GTEST_SKIP() << "no generated sounds in " << kGenerated;
    set_assets_dir(dir);

    std::string error;
    auto dev = SdlAudioDevice::open(&error);
    ASSERT_NE(dev, nullptr) << error;
    EXPECT_TRUE(dev->load("SoundOgg/tone"));
    EXPECT_TRUE(dev->load("SoundOgg/music"));
    EXPECT_GT(dev->clip_length("SoundOgg/music"), 30.0);
    EXPECT_EQ(dev->decoded_clips(), 0u) << "loading reads headers only";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(dev->load("SoundOgg/nothing"));
    EXPECT_FALSE(dev->load("SoundOgg/nothing"));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "a missing clip is reported once: " << err;

    ChannelId music = dev->open_channel(), fx = dev->open_channel();
    dev->play(music, "SoundOgg/music", 0.4f, 1.0f, true);
    EXPECT_TRUE(dev->is_playing(music));
    EXPECT_EQ(dev->decoded_clips(), 0u) << "music is streamed, never decoded whole";
    dev->play(fx, "SoundOgg/tone", 1.0f, 1.5f, false);
    EXPECT_TRUE(dev->is_playing(fx));
    EXPECT_EQ(dev->decoded_clips(), 1u);
    dev->set_mute(fx, true);
    EXPECT_TRUE(dev->is_playing(fx));
    dev->stop(fx);
    EXPECT_FALSE(dev->is_playing(fx));
    dev->play(fx, "SoundOgg/nothing", 1.0f, 1.0f, false);
    EXPECT_FALSE(dev->is_playing(fx));

    // Unplayed for a while, the effect is let go; the next play decodes it again.
    for (int i = 0; i < 25; ++i) dev->update(1.0);
    EXPECT_EQ(dev->decoded_clips(), 0u);
    EXPECT_TRUE(dev->is_playing(music));
    dev->play(fx, "SoundOgg/tone", 1.0f, 1.0f, false);
    EXPECT_EQ(dev->decoded_clips(), 1u);
    dev->close_channel(fx);
    dev->close_channel(music);
    EXPECT_FALSE(dev->is_playing(music));
    // The device goes before the directory, so it holds no file there when remove_all runs.
    dev.reset();
    fs::remove_all(dir);
}

TEST_F(AudioDeviceTest, SdlDeviceClosesWhileNothingIsHeardAndMutedSoundsKeepTime) {
    EnvVar driver("SDL_AUDIODRIVER", "dummy");
    auto dir = temp_dir("sdl-idle");
    if (!copy_generated("soundButton", dir, "tone") || !copy_generated("soundBgmMenu", dir, "music"))
        GTEST_SKIP() << "no generated sounds in " << kGenerated;
    set_assets_dir(dir);
    std::string error;
    auto dev = SdlAudioDevice::open(&error);
    ASSERT_NE(dev, nullptr) << error;
    ASSERT_TRUE(dev->device_open());

    // Sound and music off: the music loops muted, an effect plays muted.
    ChannelId music = dev->open_channel(), fx = dev->open_channel();
    // Muted before the play, so the music is not heard even for a moment; the effect below is
    // handled the same way.
    dev->set_mute(music, true);
    dev->play(music, "SoundOgg/music", 0.4f, 1.0f, true);
    dev->set_mute(fx, true);
    dev->play(fx, "SoundOgg/tone", 1.0f, 1.0f, false);
    const double length = dev->clip_length("SoundOgg/tone");
    ASSERT_GT(length, 0.0);
    dev->update(SdlAudioDevice::kCloseAfterSeconds / 2);
    EXPECT_TRUE(dev->device_open()) << "not at the first silent frame";
    // Silent time adds up over the updates: half the limit and then the full limit make 1.5 times
    // kCloseAfterSeconds.
    dev->update(SdlAudioDevice::kCloseAfterSeconds);
    EXPECT_FALSE(dev->device_open()) << "nothing heard: the device is let go";
    // 1.5 times the limit has passed, so only a clip longer than that can still be playing; the
    // check is left out for shorter ones.
    if (length > 2 * SdlAudioDevice::kCloseAfterSeconds) {
        EXPECT_TRUE(dev->is_playing(fx));
    }
    // Adding the full length on top of the time already gone by passes the clip's end, however
    // long it is.
    dev->update(length);
    EXPECT_FALSE(dev->is_playing(fx)) << "the muted effect ends on time without a device";
    EXPECT_TRUE(dev->is_playing(music));

    // A sound heard opens it again: music switched on, or an effect played at some volume.
    dev->set_mute(music, false);
    // No update lies between: set_mute itself opens the device again, since the looping music is
    // still running.
    EXPECT_TRUE(dev->device_open());
    dev->set_mute(music, true);
    dev->update(2 * SdlAudioDevice::kCloseAfterSeconds);
    EXPECT_FALSE(dev->device_open());
    dev->set_mute(fx, false);
    EXPECT_FALSE(dev->device_open()) << "unmuting a channel that plays nothing is still silence";
    // Here play() opens the device, as the channel was unmuted beforehand.
    dev->play(fx, "SoundOgg/tone", 1.0f, 1.0f, false);
    EXPECT_TRUE(dev->device_open());
    EXPECT_TRUE(dev->is_playing(fx));
    dev.reset();
    fs::remove_all(dir);
}

}  // namespace
