#pragma once
// Music and sound effects. One looping music channel; effects play on a pool of channels that
// grows on demand and takes back channels whose sound has finished, so any number of effects
// can overlap without a channel per play. The profile's MusicOff and SoundOff mute them.
#include <cstdint>
#include <deque>
#include <list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/object.hpp"

class SoundManager : public pellavo::Component {
  public:
    // The one instance; the first call creates the hidden object that carries it, kept across
    // scene loads.
    static SoundManager& Instance();
    static SoundManager& instance() { return Instance(); }
    // The instance if one exists, else nullptr (never creates one).
    static SoundManager* Existing();

    void PlayMusic(const pellavo::AudioClip& clip);
    void StopMusic();
    void PlayEffect(const pellavo::AudioClip& clip, float vol = 1.0f, float pitch = 1.0f);

    void PlaySoundButton();
    void PlaySoundCircleIn();
    void PlaySoundCircleOut();
    void PlaySoundUndo();
    void PlaySoundWhoosh();
    void PlaySoundDialogIn();
    void PlaySoundLevelIntro();
    void PlaySoundTakeWildCard();
    void PlaySoundWin();   // stops the music first
    void PlaySoundLose();  // stops the music first
    void PlaySoundNewDeck();
    void PlaySoundFlip();
    void PlaySoundCombo();  // pitch rises with DataManager::Streak
    void PlaySoundWrongCard();
    void PlaySoundMissCard();
    void PlaySoundKnifeKillSnake();
    void PlaySoundUp();
    void PlaySoundDown();
    void PlaySoundBombTick();
    void PlaySoundBombExplode();
    void PlaySoundWeb();
    void PlaySoundCoin();

    // The music channel, looping.
    pellavo::AudioSource* musicSource = nullptr;
    // Effect channels that are free.
    std::deque<pellavo::AudioSource*> audioSources;
    // Effect channels started and not yet found finished.
    std::list<pellavo::AudioSource*> inuse;
    // Spare list nodes for inuse; nodes move between the two lists and are never freed.
    std::list<pellavo::AudioSource*> nodePool;
    // Frame of the last sweep of inuse; -1 before the first.
    std::int64_t lastCheckFrame = -1;

    // Every effect channel made so far (free or in use).
    int effect_channel_count() const { return effect_channels_; }

    // Effects started since the last call (clip member name, volume, pitch), oldest first, and
    // the music playing now by member name (null when none plays); then forgets the effects.
    // A game sound is named by its member even when its resource was not found; an effect
    // started with no clip at all has the name null.
    nlohmann::json TakeSoundsReport();

  private:
    struct Played {
        std::string clip;
        float volume;
        float pitch;
    };
    // name: the clip's member name for the sounds report, known even when the clip is missing.
    void play_effect(std::string name, const pellavo::AudioClip& clip, float vol, float pitch);
    void play_on_pooled_channel(std::string name, const pellavo::AudioClip& clip, float vol, float pitch);
    void sweep();

    int effect_channels_ = 0;
    std::vector<Played> played_;
};

// The automation command {"cmd":"sounds"}: the answer of SoundManager::TakeSoundsReport, or no
// effects and no music while no sound manager exists.
nlohmann::json sounds_command(const nlohmann::json& request);
// Registers "sounds" with the automation protocol.
void register_sound_commands();
