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
    // Another owner of the scene's music (the progress keeper, src/progress/game_master.cpp,
    // registers itself while it lives): while one is registered the area's music stays off.
    class MusicOwner {
      public:
        virtual ~MusicOwner() = default;
    };
    static void set_music_owner(MusicOwner* owner);
    // Unregisters the owner if it is the one registered.
    static void release_music_owner(const MusicOwner* owner);
    // Period of the tutorial check and the time since the last one.
    float tutorialInterval = 0.2f;
    float elapsedTimeTutorial = 0;
    // Set by the board once its first stock card is up: whether the level has a tutorial step.
    bool ReadyForCheckTutorial = false;
    // Engine time of the last update (time at rest passes without updates).
    double lastUpdateTime = -1;

    // The tutorial's hints, which this scene's controller checks for every tutorialInterval.
    // The tutorial (src/tutorial/tutorial_part.cpp) registers them when a board builds its hint
    // bar; with none registered there is nothing to check.
    class TutorialHints {
      public:
        virtual ~TutorialHints() = default;
        // Shows the next hint if one is due.
        virtual void check() = 0;
        // A hint is on screen (no check runs meanwhile).
        virtual bool showing() const = 0;
    };
    static void set_tutorial_hints(TutorialHints* hints);
    static TutorialHints* tutorial_hints();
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
