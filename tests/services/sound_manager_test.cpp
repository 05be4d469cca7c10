/*
 * Runs the sound manager on a silent audio device under a stepped clock and checks what reaches
 * that device, and how effect channels are taken, held and reused. The manager, its data and the
 * device are shared by the process, so the fixture sets them up before each test and clears them
 * afterwards. A channel stays in use after its sound ends, until the first play of a later frame
 * sweeps finished channels into the free list. Tests therefore pass time between plays, then read
 * the device log, the channel lists or the sounds report.
 */
#include "services/sound_manager.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "profile/data_manager.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/null_audio.hpp"
#include "platform/scene.hpp"
#include "platform/time.hpp"

namespace fs = std::filesystem;
using pellavo::AudioClip;
using pellavo::AudioSource;
using pellavo::Engine;
using pellavo::NullAudioDevice;

namespace {

// Every clip member of DataManager, in the order of its path table.
std::vector<AudioClip*> clip_members() {
    // SetUp pairs this list with the path table by index, so a new clip must go in at the same
    // position in both. One entry out of place would give every later clip its neighbour's path.
    std::vector<AudioClip*> m = {&DataManager::musicMain, &DataManager::musicArea[0],
                                 &DataManager::musicArea[1], &DataManager::musicArea[2]};
    for (AudioClip* c : {&DataManager::soundButton,     &DataManager::soundCircleIn,
                         &DataManager::soundCircleOut,  &DataManager::soundUndo,
                         &DataManager::soundWhoosh,     &DataManager::soundDialogIn,
                         &DataManager::soundLevelIntro, &DataManager::soundTakeWildCard,
                         &DataManager::soundWin,        &DataManager::soundLose,
                         &DataManager::soundNewDeck,    &DataManager::soundFlip,
                         &DataManager::soundCombo,      &DataManager::soundWrongCard,
                         &DataManager::soundMissCard,   &DataManager::soundKnifeKillSnake,
                         &DataManager::soundUp,         &DataManager::soundDown,
                         &DataManager::soundBombTick,   &DataManager::soundBombExplode,
                         &DataManager::soundWeb,        &DataManager::soundCoin})
        m.push_back(c);
    return m;
}

class SoundManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs that run side by side out of each other's folder.
        // Tests within one process use the same path in turn, and TearDown removes it each time.
        dir_ = fs::temp_directory_path() / ("pellavo-sound-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        pellavo::EngineConfig cfg;
        cfg.data_dir = dir_;
        cfg.seed = 1;
        Engine::boot(cfg);
        auto dev = std::make_unique<NullAudioDevice>(fs::path());  // lengths set below, not from assets
        // Ownership moves to the audio system on the next line, so this plain pointer is kept for
        // reading the log and setting lengths. It stays valid until TearDown takes the device
        // away.
        device_ = dev.get();
        pellavo::set_audio_device(std::move(dev));
        // Tests change Streak, SoundOff and MusicOff, which are static and would otherwise carry
        // over into the next test.
        DataManager::reset();
        auto members = clip_members();
        for (std::size_t i = 0; i < members.size(); ++i) {
            *members[i] = pellavo::load_audio_clip(std::string(DataManager::sound_clip_paths[i].path));
            // At 0.1 s a clip lasts about six frames of 1/60 s. That is long enough to overlap
            // plays in one frame, and short enough that an advance of 0.5 s ends it at every pitch
            // used here.
            device_->set_clip_length(members[i]->path(), 0.1);
        }
        // These two replace the 0.1 s set in the loop, so the tests can tell music that is still
        // running from music that has looped. The other area tracks keep the short length.
        device_->set_clip_length(DataManager::musicMain.path(), 30);
        device_->set_clip_length(DataManager::musicArea[0].path(), 30);
    }
    void TearDown() override {
        // The engine goes first because its objects hold open channels on the device, and those
        // close along with the engine's objects. The device must still exist at that point.
        Engine::shutdown();
        pellavo::set_audio_device(nullptr);
        DataManager::reset();
        // The clips are static members too, so they are emptied rather than left loaded for
        // whatever test runs next.
        for (AudioClip* c : clip_members()) *c = AudioClip();
        fs::remove_all(dir_);
    }

    static void frame() { Engine::step(1.0f / 60.0f); }
    // Counts the music source as well, so the result is one more than the number of effect
    // channels.
    static int sources_on_manager() {
        return static_cast<int>(
            SoundManager::Instance().game_object().get_components_in_children<AudioSource>(true).size());
    }

    fs::path dir_;
    NullAudioDevice* device_ = nullptr;
};

// One row of the table below. The clip is held by address because SetUp assigns the members anew
// for each test, and a copy would go stale. The name is the member's name without its "sound"
// prefix, which the report check puts back.
struct GameSound {
    const char* name;
    void (SoundManager::*play)();
    AudioClip* clip;
    float volume;
};

// Built once and kept for the whole process, which works because it stores only addresses, never
// loaded clips. Three sounds play at half volume: both circles and the whoosh.
const std::vector<GameSound>& game_sounds() {
    static const std::vector<GameSound> t = {
        {"Button", &SoundManager::PlaySoundButton, &DataManager::soundButton, 1},
        {"CircleIn", &SoundManager::PlaySoundCircleIn, &DataManager::soundCircleIn, 0.5f},
        {"CircleOut", &SoundManager::PlaySoundCircleOut, &DataManager::soundCircleOut, 0.5f},
        {"Undo", &SoundManager::PlaySoundUndo, &DataManager::soundUndo, 1},
        {"Whoosh", &SoundManager::PlaySoundWhoosh, &DataManager::soundWhoosh, 0.5f},
        {"DialogIn", &SoundManager::PlaySoundDialogIn, &DataManager::soundDialogIn, 1},
        {"LevelIntro", &SoundManager::PlaySoundLevelIntro, &DataManager::soundLevelIntro, 1},
        {"TakeWildCard", &SoundManager::PlaySoundTakeWildCard, &DataManager::soundTakeWildCard, 1},
        {"Win", &SoundManager::PlaySoundWin, &DataManager::soundWin, 1},
        {"Lose", &SoundManager::PlaySoundLose, &DataManager::soundLose, 1},
        {"NewDeck", &SoundManager::PlaySoundNewDeck, &DataManager::soundNewDeck, 1},
        {"Flip", &SoundManager::PlaySoundFlip, &DataManager::soundFlip, 1},
        {"Combo", &SoundManager::PlaySoundCombo, &DataManager::soundCombo, 1},
        {"WrongCard", &SoundManager::PlaySoundWrongCard, &DataManager::soundWrongCard, 1},
        {"MissCard", &SoundManager::PlaySoundMissCard, &DataManager::soundMissCard, 1},
        {"KnifeKillSnake", &SoundManager::PlaySoundKnifeKillSnake, &DataManager::soundKnifeKillSnake, 1},
        {"Up", &SoundManager::PlaySoundUp, &DataManager::soundUp, 1},
        {"Down", &SoundManager::PlaySoundDown, &DataManager::soundDown, 1},
        {"BombTick", &SoundManager::PlaySoundBombTick, &DataManager::soundBombTick, 1},
        {"BombExplode", &SoundManager::PlaySoundBombExplode, &DataManager::soundBombExplode, 1},
        {"Web", &SoundManager::PlaySoundWeb, &DataManager::soundWeb, 1},
        {"Coin", &SoundManager::PlaySoundCoin, &DataManager::soundCoin, 1},
    };
    return t;
}

TEST_F(SoundManagerTest, InstanceIsOneHiddenObjectThatSurvivesSceneLoads) {
    pellavo::register_scene("a", [] {});
    pellavo::register_scene("b", [] {});
    // A scene is loaded before the manager is first asked for, so the manager is created inside
    // "a" and has to outlive it when "b" replaces it.
    pellavo::load_scene("a");
    SoundManager& m = SoundManager::Instance();
    EXPECT_EQ(&m, &SoundManager::Instance());
    EXPECT_EQ(m.game_object().name(), "SoundManager");
    EXPECT_FLOAT_EQ(m.transform().local_position().x, 9999999.0f);
    ASSERT_NE(m.musicSource, nullptr);
    EXPECT_TRUE(m.musicSource->loop());
    // No frame has the number -1, so the first play always counts as a new frame and is allowed to
    // sweep.
    EXPECT_EQ(m.lastCheckFrame, -1);

    m.PlayMusic(DataManager::musicMain);
    pellavo::load_scene("b");
    frame();
    EXPECT_EQ(&m, SoundManager::Existing());
    EXPECT_TRUE(m.musicSource->is_playing());
    EXPECT_EQ(device_->log().size(), 1u) << "the music went on across the load without restarting";
}

TEST_F(SoundManagerTest, EveryGameSoundPlaysItsClipAtItsVolume) {
    // The combo's pitch depends on the streak, and a streak of 1 gives exactly 1.0. That lets the
    // combo share the pitch check with all the other sounds.
    DataManager::Streak = 1;
    for (const auto& s : game_sounds()) {
        SCOPED_TRACE(s.name);
        // Clearing the log for each sound makes entry 0 the sound under test.
        device_->clear_log();
        (SoundManager::Instance().*s.play)();
        ASSERT_EQ(device_->log().size(), 1u);
        EXPECT_EQ(device_->log()[0].clip, s.clip->path());
        EXPECT_FLOAT_EQ(device_->log()[0].volume, s.volume);
        EXPECT_FLOAT_EQ(device_->log()[0].pitch, 1.0f);
        EXPECT_FALSE(device_->log()[0].loop);
        // Taking the report also empties it. Without that, the second sound would find two effects
        // here instead of one.
        auto report = SoundManager::Instance().TakeSoundsReport();
        ASSERT_EQ(report["effects"].size(), 1u);
        EXPECT_EQ(report["effects"][0]["clip"], std::string("sound") + s.name);
    }
}

TEST_F(SoundManagerTest, SoundOffTakesAndCreatesNoChannel) {
    SoundManager& m = SoundManager::Instance();
    m.PlaySoundButton();  // one free channel exists once this has finished
    Engine::advance(0.5);
    // The flag is set only after one sound has finished, so a channel is waiting to be swept. A
    // muted call that got as far as the sweep would show up as a change in inuse and audioSources
    // below.
    DataManager::Data.SoundOff = true;
    device_->clear_log();
    for (const auto& s : game_sounds()) (m.*s.play)();
    // The general call with its own volume and pitch has to obey the flag as well, not just the
    // named sounds.
    m.PlayEffect(DataManager::soundCoin, 0.3f, 2.0f);
    EXPECT_TRUE(device_->log().empty());
    EXPECT_EQ(m.effect_channel_count(), 1);
    EXPECT_EQ(sources_on_manager(), 2);  // music + the one effect channel
    EXPECT_EQ(m.inuse.size(), 1u) << "no play, so no sweep either";
    EXPECT_TRUE(m.audioSources.empty());
}

TEST_F(SoundManagerTest, TenEffectsInOneFrameUseTenChannelsAndALaterFrameReusesThem) {
    SoundManager& m = SoundManager::Instance();
    // No time passes between these plays, so no channel has finished and each play has to create
    // its own.
    for (int i = 0; i < 10; ++i) m.PlaySoundButton();
    EXPECT_EQ(m.effect_channel_count(), 10);
    EXPECT_EQ(m.inuse.size(), 10u);
    EXPECT_EQ(sources_on_manager(), 11);

    Engine::advance(0.5);  // every button sound (0.1 s) is over; nothing swept yet
    EXPECT_EQ(m.inuse.size(), 10u);
    EXPECT_TRUE(m.audioSources.empty());

    // This is the first play of a new frame, so it sweeps all ten finished channels into the free
    // list and then takes one back: 1 in use, 9 free, none created. The nodePool count moves with
    // the free list.
    m.PlaySoundCoin();
    EXPECT_EQ(m.effect_channel_count(), 10);
    EXPECT_EQ(m.inuse.size(), 1u);
    EXPECT_EQ(m.audioSources.size(), 9u);
    EXPECT_EQ(m.nodePool.size(), 9u);
    EXPECT_EQ(sources_on_manager(), 11);

    for (int i = 0; i < 9; ++i) m.PlaySoundButton();
    EXPECT_EQ(m.effect_channel_count(), 10) << "the nine free channels serve the next nine";
    // Still the same frame as the coin, so there is no second sweep. The nine free channels are
    // used up and the eleventh has to be created.
    m.PlaySoundButton();
    EXPECT_EQ(m.effect_channel_count(), 11);
    EXPECT_TRUE(m.nodePool.empty());
}

TEST_F(SoundManagerTest, SweepRunsOncePerFrameAndKeepsChannelsStillPlaying) {
    SoundManager& m = SoundManager::Instance();
    device_->set_clip_length(DataManager::soundWin.path(), 5);
    m.PlaySoundButton();  // 0.1 s
    m.PlaySoundWin();     // 5 s
    Engine::advance(0.3);
    // At 0.3 s the button sound is over and the 5 s win sound is not. The sweep frees only the
    // button's channel, which this play takes again, so the total stays at 2.
    m.PlaySoundButton();
    EXPECT_EQ(m.effect_channel_count(), 2) << "the finished button channel was taken back first";
    EXPECT_EQ(m.inuse.size(), 2u);
    EXPECT_EQ(m.lastCheckFrame, static_cast<std::int64_t>(pellavo::time().frame_count));

    // Later in the same frame nothing is swept again, even though a channel could be.
    device_->update(0.2);  // the second button sound ends within this frame
    m.PlaySoundButton();
    EXPECT_EQ(m.effect_channel_count(), 3);
    // With a new frame the sweep runs again and frees the button channel that ended during the
    // update. The newest button sound has played for only 1/60 s and keeps its own.
    frame();
    m.PlaySoundButton();
    EXPECT_EQ(m.effect_channel_count(), 3);
}

TEST_F(SoundManagerTest, ComboPitchFollowsTheStreak) {
    // The pitch is 0.9 plus 0.1 for each step of the streak: 5 gives 1.4 and 10 gives 1.9. A
    // streak of 0 goes below normal pitch, to 0.9, and is not raised to 1.
    const std::pair<int, float> cases[] = {{1, 1.0f}, {2, 1.1f}, {5, 1.4f}, {10, 1.9f}, {0, 0.9f}};
    for (auto [streak, pitch] : cases) {
        SCOPED_TRACE(streak);
        DataManager::Streak = streak;
        device_->clear_log();
        SoundManager::Instance().PlaySoundCombo();
        ASSERT_EQ(device_->log().size(), 1u);
        EXPECT_NEAR(device_->log()[0].pitch, pitch, 1e-5);
    }
    // Pitch changes how long the clip plays: 0.1 s at 1.9 ends before 0.06 s have passed.
    DataManager::Streak = 10;
    SoundManager& m = SoundManager::Instance();
    // Lets the five combos from the loop run out. The slowest, at pitch 0.9, takes about 0.11 s,
    // so the next play sweeps them all away.
    Engine::advance(0.5);
    m.PlaySoundCombo();
    Engine::advance(0.06);
    // The newest play is at the back of inuse. At pitch 1.9 the clip lasts 0.1 / 1.9, about 0.053
    // s, while at normal pitch it would still be playing after 0.06 s.
    EXPECT_FALSE(m.inuse.back()->is_playing());
}

TEST_F(SoundManagerTest, PlayMusicKeepsTheSameClipAndRestartsAStoppedOne) {
    SoundManager& m = SoundManager::Instance();
    m.PlayMusic(DataManager::musicMain);
    ASSERT_TRUE(m.musicSource->is_playing());
    EXPECT_FLOAT_EQ(m.musicSource->volume(), 0.4f);
    Engine::advance(2.0);
    // The volume serves as a marker. Starting music sets it to 0.4, so 0.9 surviving the next call
    // proves that the call returned without touching the source.
    m.musicSource->set_volume(0.9f);
    m.PlayMusic(DataManager::musicMain);
    EXPECT_EQ(device_->log().size(), 1u) << "not restarted";
    EXPECT_FLOAT_EQ(m.musicSource->volume(), 0.9f) << "left as it is";

    m.StopMusic();
    EXPECT_FALSE(m.musicSource->is_playing());
    // The clip is the same as before, but the source is stopped, so this call must start it.
    // Comparing clips alone would leave the game silent.
    m.PlayMusic(DataManager::musicMain);
    ASSERT_EQ(device_->log().size(), 2u);
    EXPECT_FLOAT_EQ(device_->log()[1].volume, 0.4f);
    EXPECT_TRUE(device_->log()[1].loop);

    // Another clip replaces the running one directly, with no StopMusic in between.
    m.PlayMusic(DataManager::musicArea[0]);
    ASSERT_EQ(device_->log().size(), 3u);
    EXPECT_EQ(device_->log()[2].clip, DataManager::musicArea[0].path());
    EXPECT_EQ(m.musicSource->clip(), DataManager::musicArea[0]);

    Engine::advance(45);  // loops past its 30 s length
    EXPECT_TRUE(m.musicSource->is_playing());
}

TEST_F(SoundManagerTest, MusicOffLeavesTheMusicAlone) {
    SoundManager& m = SoundManager::Instance();
    m.PlayMusic(DataManager::musicMain);
    // The flag is set while music plays. It neither stops that music nor lets another track
    // replace it; it only makes PlayMusic do nothing.
    DataManager::Data.MusicOff = true;
    m.PlayMusic(DataManager::musicArea[0]);
    EXPECT_EQ(m.musicSource->clip(), DataManager::musicMain);
    EXPECT_TRUE(m.musicSource->is_playing());
    // Stopping still works with the flag on. The music then can't be started again, so the log
    // keeps its single entry from the first call.
    m.StopMusic();
    m.PlayMusic(DataManager::musicMain);
    EXPECT_FALSE(m.musicSource->is_playing());
    EXPECT_EQ(device_->log().size(), 1u);
}

TEST_F(SoundManagerTest, WinAndLoseStopTheMusicEvenWithSoundOff) {
    for (auto op : {&SoundManager::PlaySoundWin, &SoundManager::PlaySoundLose}) {
        SoundManager& m = SoundManager::Instance();
        // The pass before left the flag on, so it is cleared here to give both sounds the same
        // start.
        DataManager::Data.SoundOff = false;
        m.PlayMusic(DataManager::musicMain);
        DataManager::Data.SoundOff = true;
        (m.*op)();
        // The music has to stop before the sound setting is looked at. If the mute check returned
        // first, the music would play on over the end of a level.
        EXPECT_FALSE(m.musicSource->is_playing());
    }
}

TEST_F(SoundManagerTest, SoundsCommandReportsEffectsSinceTheLastCallAndTheMusic) {
    pellavo::detail::clear_automation_registry();
    register_sound_commands();
    const pellavo::Json req = {{"cmd", "sounds"}};

    // This request comes before anything has touched Instance, so the command has to answer
    // without a manager: no effects and null for music.
    auto r = pellavo::Automation::handle(req);
    EXPECT_EQ(r["ok"], true);
    EXPECT_TRUE(r["effects"].empty());
    EXPECT_TRUE(r["music"].is_null());
    EXPECT_EQ(SoundManager::Existing(), nullptr) << "asking creates no manager";

    SoundManager& m = SoundManager::Instance();
    m.PlayMusic(DataManager::musicArea[1]);
    m.PlaySoundButton();
    // A streak of 3 gives a pitch of 0.9 + 0.3 = 1.2, which the report must carry along with the
    // clip's name.
    DataManager::Streak = 3;
    m.PlaySoundCombo();
    m.PlaySoundWhoosh();
    r = pellavo::Automation::handle(req);
    ASSERT_EQ(r["effects"].size(), 3u);
    EXPECT_EQ(r["effects"][0]["clip"], "soundButton");
    EXPECT_EQ(r["effects"][1]["clip"], "soundCombo");
    EXPECT_NEAR(r["effects"][1]["pitch"].get<double>(), 1.2, 1e-5);
    EXPECT_EQ(r["effects"][2]["clip"], "soundWhoosh");
    EXPECT_NEAR(r["effects"][2]["volume"].get<double>(), 0.5, 1e-6);
    // Clips are reported under their member names, array index included, not by file path.
    EXPECT_EQ(r["music"], "musicArea[1]");

    m.StopMusic();
    // The request before has already taken the three effects, so this one finds none, and the
    // stopped music is reported as null.
    r = pellavo::Automation::handle(req);
    EXPECT_TRUE(r["effects"].empty());
    EXPECT_TRUE(r["music"].is_null());

    // A game sound whose resource is missing is still named; a bare effect without a clip is null.
    DataManager::soundCoin = AudioClip();
    m.PlaySoundCoin();
    m.PlayEffect(AudioClip());
    // A clip passed to the general call is still reported by its member name, so the name doesn't
    // depend on using the named play methods.
    m.PlayEffect(DataManager::soundUp, 0.25f);
    r = pellavo::Automation::handle(req);
    ASSERT_EQ(r["effects"].size(), 3u);
    EXPECT_EQ(r["effects"][0]["clip"], "soundCoin");
    EXPECT_TRUE(r["effects"][1]["clip"].is_null());
    EXPECT_EQ(r["effects"][2]["clip"], "soundUp");
    pellavo::detail::clear_automation_registry();
}

TEST_F(SoundManagerTest, AMissingClipTakesAChannelButPlaysNothing) {
    SoundManager& m = SoundManager::Instance();
    m.PlayEffect(AudioClip());
    EXPECT_EQ(m.effect_channel_count(), 1);
    EXPECT_TRUE(device_->log().empty());
    // The sweep needs a new frame, but one is enough. A channel without a clip never counts as
    // playing, so there is no sound to wait for.
    frame();
    m.PlaySoundButton();
    EXPECT_EQ(m.effect_channel_count(), 1) << "its channel was free again at once";
}

TEST_F(SoundManagerTest, ANewEngineBootGivesAFreshManager) {
    SoundManager::Instance().PlayMusic(DataManager::musicMain);
    pellavo::EngineConfig cfg;
    cfg.data_dir = dir_;
    // Boots over the running engine with no shutdown in between. The device is not replaced, so
    // device_ can still be asked about the old manager's channels.
    Engine::boot(cfg);
    EXPECT_EQ(SoundManager::Existing(), nullptr);
    EXPECT_EQ(device_->open_channels(), 0) << "its channels closed with it";
    // Instance must notice that the old manager is gone and build a new one, with silent music and
    // no effect channels carried over.
    SoundManager& m = SoundManager::Instance();
    EXPECT_FALSE(m.musicSource->is_playing());
    EXPECT_EQ(m.effect_channel_count(), 0);
}

}  // namespace
