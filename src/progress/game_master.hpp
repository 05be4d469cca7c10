#pragma once
// The progress keeper: stage records in the key-value store, the stage screen with its icons,
// the keeper's own screens, sound switch and music. One lives at a time and survives scene loads.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/play_scene_script.hpp"
#include "platform/audio.hpp"
#include "platform/input.hpp"
#include "platform/input_router.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

class SkinManager;
class stageButton;
namespace frontend {
class audio_ico;
}

namespace pellavo {
class KeyValueStore;
}

// Design values of the keeper (content/scenes/stages.json "keeper").
struct keeper_design {
    enum class save_type : std::int32_t {
        no = 0,
        different_saves_for_each_stage = 1,
        only_one_save_to_keep_among_stages = 2
    };

    std::vector<int> boards_in_each_stage;
    bool create_a_stage_icon_for_each_board = false;
    int max_number_of_wildcards = 0;
    int max_number_of_bonuses = 4;
    save_type save_bonus_selected = save_type::no;
    save_type save_wild_cards_selected = save_type::no;
    float show_logo_for_n_seconds = 0;
};

class GameMaster : public pellavo::Component,
                   public pellavo::KeyHandler,
                   public frontend::PlaySceneScript::MusicOwner,
                   public keeper_design {
  public:
    enum class current_screen : std::int32_t {
        logo = 0,
        home = 1,
        stage = 2,
        loading = 3,
        game = 4,
        pause = 5,
        end = 6,
        skin = 7
    };
    static constexpr int kMaxGoals = 10;

    static inline pellavo::Ref<GameMaster> my_GameMaster;

    GameMaster() = default;
    // Applies the scene's design values (and screens) before creation runs.
    explicit GameMaster(const std::function<void(GameMaster&)>& design) {
        if (design) design(*this);
    }

    // ---- derived figures ----
    int max_stages = 0;
    int total_boards = 0;
    int max_board = 0;
    int total = 0;

    // ---- progress ----
    bool exist_a_save_state = false;
    bool audio_on = false;
    int current_stage = 0;
    int current_icon = 0;
    std::vector<bool> padlock_open, stage_solved;
    std::vector<int> current_board_in_this_stage, number_of_win_conditons;
    std::vector<std::array<bool, kMaxGoals>> win_conditions_satisfied;
    std::vector<int> total_star_score, current_stage_total_score;
    std::vector<int> collect_all_cards_in_n_boards_current_count,
        collect_all_gold_cards_in_n_boards_current_count;
    std::vector<int> best_combo, combo_count, total_combo_sum;
    std::vector<float> score_multiplier;
    std::vector<int> total_gold_cards_taken_in_all_boards;
    std::vector<std::vector<int>> star_score;                          // [stage][board]
    std::vector<std::vector<bool>> all_cards_collected_in_this_board;  // [stage][board]
    std::vector<std::vector<int>> bonus_quantity;                      // mode 1
    std::vector<int> general_bonus;                                    // mode 2
    std::vector<std::vector<int>> wild_cards;                          // mode 1, slot codes
    std::vector<int> general_wild_card;                                // mode 2, slot codes
    int general_wild_cards_quantity = 0;

    // ---- screens and sound ----
    current_screen current_screen_selected = current_screen::logo;
    std::vector<pellavo::Ref<pellavo::GameObject>> screens_array;
    pellavo::Ref<pellavo::GameObject> stageIcoObj;
    pellavo::Ref<pellavo::Transform> stage_container;
    std::vector<pellavo::Ref<stageButton>> stageButton_array;
    pellavo::Ref<pellavo::AudioSource> sfx_source, music_source;
    pellavo::AudioClip tap_sfx, tap_error_sfx, music;
    pellavo::Ref<SkinManager> skinManager;
    pellavo::Ref<frontend::audio_ico> sound_icon;
    // Where the skin screen's OK goes back to.
    current_screen screen_before_skin = current_screen::home;
    // The stage scenes' names are "stage_" + stage; false when the scene of a stage is missing.
    std::function<bool(const std::string&)> load_scene_hook;
    // What Quit does: the desktop's main registers closing the window; headless there is
    // nothing to quit, so nothing is registered and Quit only plays its sound.
    static void set_quit_handler(std::function<void()> quit);

    // ---- creation and store ----
    void awake() override;
    void start() override;
    void on_destroy() override;
    void Save_everything();
    void Save_this_stage(int this_stage);
    void Load_general_bonus();
    void Load_general_wild_cards();
    void Save_general_bonus();
    void Save_general_wild_cards();
    void Erase_this_board_save(int this_stage, int this_board);
    void Erase_this_stage_save(int this_stage);
    void Erase_saves();

    // ---- screens, icons, pause, sound ----
    void Show_this_screen(current_screen this_screen);
    void Show_this_screen(int this_screen);  // for interface buttons: with the tap sound
    void Unlock_this_stage_icon(int this_icon);
    void Stage_solved(int this_icon);
    void Open_pause();
    void Close_pause();
    void Retry();
    void Quit();
    void Sfx_on_off();
    void Gui_sfx(const pellavo::AudioClip& gui_sound);

    // Ends stage mode: the keeper and its screens go (the menu and areas run without one).
    void end_stage_mode();
    // The home screen's Back: stage mode ends and the menu opens.
    static void leave_for_menu();
    // The pause screen's Stages: the board is left for the stage screen.
    static void leave_board_for_stages();
    // Escape: back one screen. False on the game screen (the board then pauses).
    bool back();
    bool on_key(const pellavo::KeyPress& key) override;
    void refresh_sound_icons();
    bool stage_valid(int s) const { return s >= 0 && s < max_stages; }

    static const char* screen_name(current_screen s);
    static bool screen_from_name(const std::string& name, current_screen& out);

  private:
    void Load();
    void Load_this_stage(int this_stage);
    void Save_options();
    void Generate_stage_screen();
    void Play_music();
    pellavo::Routine Start_me();
    void check_loaded_ranges();

    // What Open_pause found, so Close_pause gives back exactly that.
    bool paused_ = false;
    pellavo::InputLayerId screen_layer_ = 0;
    bool pause_found_can_move_ = false;
    float pause_found_time_scale_ = 1;
};

// One stage icon of the stage screen.
class stageButton : public pellavo::Component {
  public:
    int number = 0;
    int stage_number = 0;
    int progress = 0;
    int total_boards_in_this_stage = 1;
    pellavo::Ref<pellavo::Text> stage_number_text, progress_text;
    pellavo::Ref<pellavo::Image> image;
    pellavo::Ref<pellavo::GameObject> completed_mark;  // a tick on a stage (or board) solved
    bool padlock = true;
    bool completed = false;
    pellavo::Sprite padlock_sprite, normal_sprite;

    void Update_me(int my_number, int my_progress, bool my_padlock, int stage_scene_number = 0);
    void Update_padlock(bool my_padlock = false);
    void Update_progress(int my_progress);
    void Update_completed(bool solved);
    void Click_me();
    void on_tap() override { Click_me(); }
    std::unique_ptr<pellavo::Component> clone() const override {
        return std::make_unique<stageButton>(*this);
    }

  private:
    pellavo::Routine Load_stage();
};

// Key names of the store, shared with the tests and the docs.
namespace keeper_keys {
std::string padlock(int i);
std::string stage_solved(int i);
}  // namespace keeper_keys
