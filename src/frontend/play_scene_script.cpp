#include "frontend/play_scene_script.hpp"

#include <limits>
#include <string>

#include "board/deck.hpp"
#include "frontend/circle_transition.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/flow_dialog.hpp"
#include "frontend/help_dialogs.hpp"
#include "frontend/launcher.hpp"
#include "platform/log.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "platform/time.hpp"
#include "platform/tween.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_clips.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace frontend {

namespace {

// The profile's done flag of the how-to-play tutorial step.
constexpr std::size_t kHowToPlayStep = 3;

}  // namespace

namespace {
PlaySceneScript::TutorialHints* g_hints = nullptr;
PlaySceneScript::MusicOwner* g_music_owner = nullptr;

// The rule of a new area is read before the goals and the first card.
class AreaRuleHold : public deck::StartHold {
  public:
    bool holds_board_start() const override { return how_to_play_showing(); }
};
const AreaRuleHold g_area_rule_hold;
}  // namespace

void PlaySceneScript::set_music_owner(MusicOwner* owner) { g_music_owner = owner; }
void PlaySceneScript::release_music_owner(const MusicOwner* owner) {
    if (g_music_owner == owner) g_music_owner = nullptr;
}

void PlaySceneScript::set_tutorial_hints(TutorialHints* hints) { g_hints = hints; }
PlaySceneScript::TutorialHints* PlaySceneScript::tutorial_hints() { return g_hints; }

void PlaySceneScript::awake() {
    DialogAction::ResetForNewScene();
    deck::set_start_hold(&g_area_rule_hold);
    on_how_to_play_closed = [] {
        if (deck* d = deck::this_deck) d->release_board_start();
    };
    Ref<PlaySceneScript> self(this);
    open_circle(game_object(), mask.get(), [self] {
        if (self) self->AfterOpen();
    });
}

void PlaySceneScript::start() {
    tutorialInterval = 0.2f;
    elapsedTimeTutorial = 0;
}

void PlaySceneScript::update() {
    // Frames don't run at rest: the time since the last update is what passed.
    const double now = time().time;
    float dt = time().delta_time;
    // Time skipped at rest comes on top of the frame's own (none when frames run back to back).
    if (lastUpdateTime >= 0 && now - lastUpdateTime - dt > 1e-6)
        dt = static_cast<float>(now - lastUpdateTime);
    lastUpdateTime = now;
    TutorialHints* hints = tutorial_hints();
    if (!ReadyForCheckTutorial || !hints) return;
    if (hints->showing()) return;
    // The rule's own dialog comes first: no hint points past it.
    if (how_to_play_showing()) return;
    elapsedTimeTutorial += dt;
    // Strictly more than the interval: at 60 frames a second twelve float steps of 1/60 add up
    // to exactly 0.2f, so the check falls on the 13th frame.
    if (elapsedTimeTutorial <= tutorialInterval) return;
    elapsedTimeTutorial = 0;
    hints->check();
}

double PlaySceneScript::update_due_in() const {
    const TutorialHints* hints = tutorial_hints();
    if (!ReadyForCheckTutorial || !hints || hints->showing() || how_to_play_showing())
        return std::numeric_limits<double>::infinity();
    const float scale = time().time_scale;
    if (!(scale > 0)) return std::numeric_limits<double>::infinity();
    return std::max(0.0, static_cast<double>(tutorialInterval - elapsedTimeTutorial) / scale);
}

bool PlaySceneScript::on_key(const KeyPress& key) {
    if (closing_) return false;  // the closing circle is over it: nothing more is taken
    if (dialog_key(key)) return true;
    if (key.name == "escape" && !key.ctrl && !key.alt && DialogAction::NumDialogShown() == 0 && show_pause) {
        return show_pause();
    }
    // H shows the next move of a winning line; it never plays it.
    if (key.name == "h" && !key.ctrl && !key.alt && DialogAction::NumDialogShown() == 0) {
        if (deck* d = deck::this_deck; d && d->game_started && !d->game_end) {
            d->show_hint();
            return true;
        }
    }
    return false;
}

void PlaySceneScript::AfterOpen() {
    // Open, the mask covers nothing, yet its canvas keeps every band it grew on the way (about
    // a thousand) and would lay them out every frame: put it to sleep until a closing wakes it.
    if (RectTransform* m = mask.get()) m->game_object().set_active(false);
    if (g_music_owner) return;
    // The first level of an area says its rule once, before any tutorial hint.
    if (auto_how_to_play) show_how_to_play_once(DataManager::Data.CurrentLevel);
    const int area = DataManager::Data.currentArea;
    if (area < 1 || area > static_cast<int>(SoundClips::musicArea.size())) {
        log_warning("play scene: no music for area " + std::to_string(area));
        return;
    }
    SoundManager::Instance().PlayMusic(SoundClips::musicArea[static_cast<std::size_t>(area - 1)]);
}

void PlaySceneScript::DoContinue() {
    if (closing_) return;
    DataInfo& data = DataManager::Data;
    data.CurrentLevel += 1;
    if (data.CurrentLevel > Constants::totalLevel) {
        // After the last level: nothing to save, nowhere to go but the menu, through the dialog.
        if (show_congratulation) show_congratulation();
        return;
    }
    if (data.currentArea * Constants::levelsPerArea < data.CurrentLevel) data.currentArea += 1;
    DataManager::Save();
    DataManager::GoToPlaying = true;
    Close();
}

void PlaySceneScript::DoRetry() {
    if (closing_) return;
    DataManager::GoToPlaying = true;
    Close();
}

void PlaySceneScript::DoQuit() {
    if (closing_) return;
    DataManager::GoToPlaying = false;
    Close();
}

void PlaySceneScript::PlaySoundButton() { SoundManager::Instance().PlaySoundButton(); }

void PlaySceneScript::Close() {
    if (closing_) return;
    closing_ = true;
    Ref<PlaySceneScript> self(this);
    close_circle(game_object(), mask.get(), next_scene(), [self] {
        if (self) self->AfterClose();
    });
}

void PlaySceneScript::AfterClose() { load_scene(next_scene()); }

std::string PlaySceneScript::next_scene() const {
    if (!DataManager::GoToPlaying) return "MainMenu";
    // The next play. Level 1 before its how-to-play step is done is replayed at once and free;
    // every other level goes through the menu's confirmation, with its cost. GoToPlaying stays
    // set for the menu to see.
    const DataInfo& data = DataManager::Data;
    if (data.CurrentLevel == 1 && !data.Tutorials[kHowToPlayStep])
        return "area_" + std::to_string(data.currentArea);
    return "MainMenu";
}

PlaySceneScript* add_play_scene_script(GameObject& owner) {
    GameObject* mask = GameObject::create("mask");
    auto* rt = mask->add_component<RectTransform>();
    rt->size_delta = {0, 0};
    auto* circle = mask->add_component<CircleMask>(CircleMask::Layer::ui);
    circle->diameter_per_unit = kPlayMaskDiameterPerUnit;
    circle->layout();
    return owner.add_component<PlaySceneScript>(Ref<RectTransform>(rt));
}

}  // namespace frontend
