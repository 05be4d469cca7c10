/*
 * Plays one looping music track and overlapping effects, and keeps a record of the effects started
 * for the automation protocol. The named effect methods pass a member name, clip, volume and pitch
 * to play_effect, which drops the request when SoundOff is set and otherwise hands it to
 * play_on_pooled_channel; the combo sound tests SoundOff itself and goes to the pool directly. The
 * pool takes finished channels back at most once a frame, then reuses a free channel or adds a new
 * one. The report reads the record and empties it.
 */
#include "services/sound_manager.hpp"

#include "platform/automation.hpp"
#include "platform/time.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_clips.hpp"

using pellavo::AudioClip;
using pellavo::AudioSource;
using pellavo::GameObject;

namespace {

pellavo::Ref<SoundManager> g_instance;  // mInstance

constexpr float kMusicVolume = 0.4f;
// What automation keeps of the effects nobody asked about yet; older entries are dropped.
constexpr std::size_t kMaxReported = 1000;

// The SoundClips member name of a clip ("soundButton", "musicArea[1]"), else its path ("" for
// no clip).
std::string member_name(const AudioClip& clip) {
    if (clip.empty()) return {};
    // The lookup goes by path, so if two rows shared a path, both clips would be reported under
    // the first row's name.
    for (const auto& c : SoundClips::sound_clip_paths)
        if (c.path == clip.path()) return std::string(c.member);
    return clip.path();
}

}  // namespace

SoundManager* SoundManager::Existing() { return g_instance.get(); }

SoundManager& SoundManager::Instance() {
    if (auto* m = g_instance.get()) return *m;
    GameObject* go = GameObject::create("SoundManager");
    // Far outside every camera: the object is never seen.
    go->transform().set_local_position({9999999.0f, 9999999.0f, 9999999.0f});
    auto* m = go->add_component<SoundManager>();
    m->musicSource = go->add_component<AudioSource>();
    m->musicSource->set_loop(true);
    GameObject::dont_destroy_on_load(go);
    // Stored last, once musicSource is set, because PlayMusic and the report use musicSource
    // without a null test.
    g_instance = pellavo::Ref<SoundManager>(m);
    return *m;
}

void SoundManager::PlayMusic(const AudioClip& clip) {
    // With MusicOff set nothing new starts, but music that is already playing goes on; silencing
    // it takes StopMusic.
    if (DataManager::Data.MusicOff) return;
    // A different clip ends the current one first. The same clip falls through to the start only
    // when it is no longer playing.
    if (musicSource->clip() != clip) {
        if (musicSource->is_playing()) musicSource->stop();
    } else if (musicSource->is_playing()) {
        return;  // the same music goes on without restarting
    }
    musicSource->set_clip(clip);
    musicSource->set_volume(kMusicVolume);
    musicSource->play();
}

void SoundManager::StopMusic() {
    if (musicSource->is_playing()) musicSource->stop();
}

void SoundManager::PlayEffect(const AudioClip& clip, float vol, float pitch) {
    play_effect(member_name(clip), clip, vol, pitch);
}

void SoundManager::play_effect(std::string name, const AudioClip& clip, float vol, float pitch) {
    if (DataManager::Data.SoundOff) return;
    play_on_pooled_channel(std::move(name), clip, vol, pitch);
}

void SoundManager::sweep() {
    for (auto it = inuse.begin(); it != inuse.end();) {
        // The successor is taken before the splice, because the splice carries this node into
        // nodePool and stepping on from it afterwards would walk the wrong list.
        auto next = std::next(it);
        if (!(*it)->is_playing()) {
            audioSources.push_back(*it);
            nodePool.splice(nodePool.end(), inuse, it);
        }
        it = next;
    }
}

void SoundManager::play_on_pooled_channel(std::string name, const AudioClip& clip, float vol, float pitch) {
    const auto frame = static_cast<std::int64_t>(pellavo::time().frame_count);
    // The first effect of a frame does the sweep and later ones in that frame skip it. While no
    // effect is started, finished channels simply stay in inuse.
    if (lastCheckFrame != frame) {
        lastCheckFrame = frame;
        sweep();
    }
    AudioSource* source;
    if (!audioSources.empty()) {
        source = audioSources.front();
        audioSources.pop_front();
    } else {
        source = game_object().add_component<AudioSource>();
        ++effect_channels_;
    }
    if (!nodePool.empty()) {
        // The spare node still holds the pointer from its last use, so it is overwritten before it
        // moves. Moving it needs no allocation.
        nodePool.front() = source;
        inuse.splice(inuse.end(), nodePool, nodePool.begin());
    } else {
        inuse.push_back(source);
    }
    source->set_clip(clip);
    source->set_volume(vol);
    source->set_pitch(pitch);
    source->play();

    // At 1000 entries the oldest 500 are dropped in one go, so the shifting is paid for once in
    // 500 plays and the record never exceeds 1000.
    if (played_.size() >= kMaxReported) played_.erase(played_.begin(), played_.begin() + kMaxReported / 2);
    played_.push_back({std::move(name), vol, pitch});
}

nlohmann::json SoundManager::TakeSoundsReport() {
    nlohmann::json effects = nlohmann::json::array();
    for (const auto& p : played_) {
        nlohmann::json clip = p.clip.empty() ? nlohmann::json(nullptr) : nlohmann::json(p.clip);
        effects.push_back({{"clip", clip}, {"volume", p.volume}, {"pitch", p.pitch}});
    }
    played_.clear();
    nlohmann::json music = nullptr;
    if (musicSource->is_playing() && !musicSource->clip().empty()) music = member_name(musicSource->clip());
    return {{"ok", true}, {"effects", effects}, {"music", music}};
}

// --- the game's sounds -------------------------------------------------------------------------

void SoundManager::PlaySoundButton() { play_effect("soundButton", SoundClips::soundButton, 1, 1); }
void SoundManager::PlaySoundCircleIn() { play_effect("soundCircleIn", SoundClips::soundCircleIn, 0.5f, 1); }
void SoundManager::PlaySoundCircleOut() {
    play_effect("soundCircleOut", SoundClips::soundCircleOut, 0.5f, 1);
}
void SoundManager::PlaySoundUndo() { play_effect("soundUndo", SoundClips::soundUndo, 1, 1); }
void SoundManager::PlaySoundWhoosh() { play_effect("soundWhoosh", SoundClips::soundWhoosh, 0.5f, 1); }
void SoundManager::PlaySoundDialogIn() { play_effect("soundDialogIn", SoundClips::soundDialogIn, 1, 1); }
void SoundManager::PlaySoundLevelIntro() {
    play_effect("soundLevelIntro", SoundClips::soundLevelIntro, 1, 1);
}
void SoundManager::PlaySoundTakeWildCard() {
    play_effect("soundTakeWildCard", SoundClips::soundTakeWildCard, 1, 1);
}

void SoundManager::PlaySoundWin() {
    // This comes before the SoundOff test inside play_effect, so the music ends even when effects
    // are muted.
    StopMusic();
    play_effect("soundWin", SoundClips::soundWin, 1, 1);
}

void SoundManager::PlaySoundLose() {
    StopMusic();
    play_effect("soundLose", SoundClips::soundLose, 1, 1);
}

void SoundManager::PlaySoundNewDeck() { play_effect("soundNewDeck", SoundClips::soundNewDeck, 1, 1); }
void SoundManager::PlaySoundFlip() { play_effect("soundFlip", SoundClips::soundFlip, 1, 1); }

void SoundManager::PlaySoundCombo() {
    // The pool function does not look at SoundOff, so this path has to test it before going there
    // directly.
    if (DataManager::Data.SoundOff) return;
    // A tenth higher for every card in the streak: 1.0 for the first, 1.9 from the tenth on.
    const float pitch = static_cast<float>(DataManager::Streak - 1) * 0.1f + 1.0f;
    // With Streak at 4 the pitch is 3 * 0.1 + 1 = 1.3.
    play_on_pooled_channel("soundCombo", SoundClips::soundCombo, 1, pitch);
}

void SoundManager::PlaySoundWrongCard() { play_effect("soundWrongCard", SoundClips::soundWrongCard, 1, 1); }
void SoundManager::PlaySoundMissCard() { play_effect("soundMissCard", SoundClips::soundMissCard, 1, 1); }
void SoundManager::PlaySoundKnifeKillSnake() {
    play_effect("soundKnifeKillSnake", SoundClips::soundKnifeKillSnake, 1, 1);
}
void SoundManager::PlaySoundUp() { play_effect("soundUp", SoundClips::soundUp, 1, 1); }
void SoundManager::PlaySoundDown() { play_effect("soundDown", SoundClips::soundDown, 1, 1); }
void SoundManager::PlaySoundBombTick() { play_effect("soundBombTick", SoundClips::soundBombTick, 1, 1); }
void SoundManager::PlaySoundBombExplode() {
    play_effect("soundBombExplode", SoundClips::soundBombExplode, 1, 1);
}
void SoundManager::PlaySoundWeb() { play_effect("soundWeb", SoundClips::soundWeb, 1, 1); }
void SoundManager::PlaySoundCoin() { play_effect("soundCoin", SoundClips::soundCoin, 1, 1); }

// --- automation ----------------------------------------------------------------------------------

nlohmann::json sounds_command(const nlohmann::json&) {
    // Going through Existing means that a mere query does not create the hidden object.
    if (auto* m = SoundManager::Existing()) return m->TakeSoundsReport();
    return {{"ok", true}, {"effects", nlohmann::json::array()}, {"music", nullptr}};
}

void register_sound_commands() { pellavo::register_command("sounds", sounds_command); }
