#pragma once
// The play scene's controller: the circle opens on the board, then the area's music plays.
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace frontend {

class PlaySceneScript : public pellavo::Component {
  public:
    // The circle mask of the play scene.
    pellavo::Ref<pellavo::RectTransform> mask;

    explicit PlaySceneScript(pellavo::Ref<pellavo::RectTransform> mask_ = nullptr) : mask(mask_) {}

    // Created: the opening transition starts.
    void awake() override;

  private:
    // The circle is open: the current area's music.
    void AfterOpen();
};

// Mask sizes of the play scene: it starts shut, and its circle covers the whole screen (corners
// included) once the opening has grown it to 1000 x 1000.
inline constexpr float kPlayMaskDiameterPerUnit = 2.3f;

// Adds the play scene's mask (on its own canvas over the bar and the dialogs) and the controller
// on `owner`, the board controller's object. Returns the controller.
PlaySceneScript* add_play_scene_script(pellavo::GameObject& owner);

}  // namespace frontend
