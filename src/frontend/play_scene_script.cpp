#include "frontend/play_scene_script.hpp"

#include <string>

#include "frontend/circle_transition.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/launcher.hpp"
#include "platform/log.hpp"
#include "profile/data_manager.hpp"
#include "services/sound_clips.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace frontend {

void PlaySceneScript::awake() {
    DialogAction::ResetForNewScene();
    Ref<PlaySceneScript> self(this);
    open_circle(game_object(), mask.get(), [self] {
        if (self) self->AfterOpen();
    });
}

void PlaySceneScript::AfterOpen() {
    const int area = DataManager::Data.currentArea;
    if (area < 1 || area > static_cast<int>(SoundClips::musicArea.size())) {
        log_warning("play scene: no music for area " + std::to_string(area));
        return;
    }
    SoundManager::Instance().PlayMusic(SoundClips::musicArea[static_cast<std::size_t>(area - 1)]);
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
