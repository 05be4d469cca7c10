#pragma once
// The play scene's controller: the circle opens on the board, then the area's music plays; after
// a board it decides where the player goes (the next level, the same one again, or the menu) and
// closes the circle before that scene loads.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/input.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace frontend {

class PlaySceneScript : public pellavo::Component, public pellavo::KeyHandler {
  public:
    // What to do after a board ends (the board controller passes it through the advert step).
    enum class option_next : std::int32_t {
        quit_game = 0,
        continue_game = 1,
        retry_game = 2,
        replay_game = 3
    };

    // The circle mask of the play scene.
    pellavo::Ref<pellavo::RectTransform> mask;
    // True when another owner (the progress keeper) plays this scene's music.
    static inline std::function<bool()> music_elsewhere;
    // Period of the tutorial check and the time since the last one.
    float tutorialInterval = 0.2f;
    float elapsedTimeTutorial = 0;
    // Set by the board once its first stock card is up: whether the level has a tutorial step.
    bool ReadyForCheckTutorial = false;
    // Engine time of the last update (time at rest passes without updates).
    double lastUpdateTime = -1;

    // The tutorial check and whether a step is on screen (filled by the tutorial; unset, there is
    // no step to check).
    static inline std::function<void()> tutorial_check;
    static inline std::function<bool()> tutorial_showing;
    // Set by the board controller: its congratulation dialog (after the last level) and its
    // pause dialog (Escape in play).
    std::function<void()> show_congratulation;
    // Answers whether it paused (nothing is paused after the board's end).
    std::function<bool()> show_pause;

    explicit PlaySceneScript(pellavo::Ref<pellavo::RectTransform> mask_ = nullptr) : mask(mask_) {}

    // Created: no dialog is up, and the opening transition starts.
    void awake() override;
    void start() override;
    void update() override;
    // The next tutorial check, or nothing while there is no check to make.
    double update_due_in() const override;
    // Escape and Enter answer the top dialog; Escape with none pauses the board.
    bool on_key(const pellavo::KeyPress& key) override;

    // After a board: the next level (or, after the last, the congratulation), the same level, or
    // the menu. Each closes the scene; from the closing's start nothing more is taken.
    void DoContinue();
    void DoRetry();
    void DoQuit();
    void PlaySoundButton();

    // The closing has started.
    bool closing() const { return closing_; }
    // The scene the end of the closing loads, as things stand now.
    std::string next_scene() const;

  private:
    // The circle is open: the current area's music.
    void AfterOpen();
    void Close();
    void AfterClose();

    bool closing_ = false;
};

// Mask sizes of the play scene: it starts shut, and its circle covers the whole screen (corners
// included) once the opening has grown it to 1000 x 1000.
inline constexpr float kPlayMaskDiameterPerUnit = 2.3f;

// Adds the play scene's mask (on its own canvas over the bar and the dialogs) and the controller
// on `owner`, the board controller's object. Returns the controller.
PlaySceneScript* add_play_scene_script(pellavo::GameObject& owner);

}  // namespace frontend
