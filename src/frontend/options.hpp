#pragma once
// The options dialog (sound and music switches, the version line), the play scene's pause dialog
// (the same switches, Continue, Restart and Quit), and the stage screen's sound icon.
#include <functional>
#include <string>

#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace frontend {

// "Version " + the application's version + "- Build " + the build number.
std::string version_line();

// Icon paths of the switches.
inline constexpr const char* kSoundIcon = "Textures/Icon/sound_icon";
inline constexpr const char* kMuteIcon = "Textures/Icon/mute_icon";
inline constexpr const char* kMusicIcon = "Textures/Icon/music_icon";
inline constexpr const char* kMusicOffIcon = "Textures/Icon/music_off_icon";

class OptionScript : public pellavo::Component {
  public:
    pellavo::Ref<pellavo::GameObject> modelOption;
    pellavo::Ref<pellavo::RectTransform> dialogOption;
    pellavo::Ref<pellavo::Image> soundImage;
    pellavo::Ref<pellavo::Image> musicImage;
    pellavo::Ref<pellavo::Text> versionText;

    // First shown: the version line and both icons.
    void start() override;
    void ShowMe();
    void OnSoundButtonClicked();
    void OnMusicButtonClicked();
    void OnCloseButtonCliced();

    bool shown() const { return shown_; }

  private:
    void UpdateSoundIcon();
    void UpdateMusicIcon();
    bool shown_ = false;  // Close acts once per showing
};

class PauseScript : public pellavo::Component {
  public:
    pellavo::Ref<pellavo::GameObject> modelPause;
    pellavo::Ref<pellavo::RectTransform> dialogPause;
    pellavo::Ref<pellavo::Image> soundImage;
    pellavo::Ref<pellavo::Image> musicImage;
    // Ends the board (the board controller's EndGame), once the dialog has gone.
    std::function<void()> end_board;
    // Deals the board again as a replay would, counting it lost; run once the player confirmed.
    std::function<void()> restart_board;
    pellavo::Ref<pellavo::GameObject> modelRestart;
    pellavo::Ref<pellavo::RectTransform> dialogRestart;
    pellavo::Ref<pellavo::GameObject> modelQuit;
    pellavo::Ref<pellavo::RectTransform> dialogQuit;

    void start() override;
    void showMe();
    void OnSoundButtonClicked();
    void OnMusicButtonClicked();
    void OnContinueClicked();
    // Restart and Quit ask first (both count the board as lost): Yes goes on, No goes back to
    // the pause dialog.
    void OnRestartClicked();
    void OnRestartConfirmed();
    void OnRestartCancelled();
    void OnQuitButtonClicked();
    void OnQuitConfirmed();
    void OnQuitCancelled();

    bool shown() const { return shown_; }

  private:
    void UpdateSoundIcon();
    void UpdateMusicIcon();
    enum class question { none, restart, quit };
    void ask(question q);
    void answer(question q, bool yes);
    bool shown_ = false;                // Continue, Restart and Quit act once per showing
    question asking_ = question::none;  // the question that is up
};

// The stage screen's sound icon: full when the keeper's audio is on, half when off.
class audio_ico : public pellavo::Component {
  public:
    pellavo::Ref<pellavo::Image> my_image;
    // Reads the keeper's audio_on into audio_on and says whether a keeper exists. The keeper
    // (src/progress/game_master.cpp) registers it when it wakes, since the options cannot see the
    // keeper; without one the icon is left as it is.
    static void set_keeper_audio(std::function<bool(bool& audio_on)> read);

    void start() override { Update_me(); }
    void Update_me();
};

// Opens the skin chooser over the scene (set by the game: stage mode owns the chooser).
inline std::function<void()> skin_opener;

// The options dialog of the scene, made on first use, slid in.
void ShowOptions();

// Builds the play scene's pause dialog, hidden.
PauseScript* build_pause_dialog();

}  // namespace frontend
