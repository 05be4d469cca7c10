// The progress keeper: creation, the stage records in the store, screens, icons, pause, sound.
#include "progress/game_master.hpp"

#include <algorithm>

#include "board/deck.hpp"
#include "frontend/options.hpp"
#include "platform/kv_store.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/time.hpp"
#include "profile/stored_values.hpp"
#include "progress/skin_manager.hpp"

using namespace pellavo;

namespace keeper_keys {
// Numbered by icon, which is a stage or a single board depending on
// create_a_stage_icon_for_each_board. This key has an underscore before the number and the next
// has none; existing saves are found by the exact spelling.
std::string padlock(int i) { return "padlock_" + std::to_string(i); }
std::string stage_solved(int i) { return "stage_solved" + std::to_string(i); }
}  // namespace keeper_keys

namespace {

std::string s_(int v) { return std::to_string(v); }
bool read_bool(const std::string& key) { return prefs().get_int(key) != 0; }
void write_bool(const std::string& key, bool v) { prefs().set_int(key, v ? 1 : 0); }

// No range check: the index must already be valid. A negative one turns into a huge size_t in the
// cast.
template <typename T>
T& at(std::vector<T>& v, int i) {
    return v[static_cast<std::size_t>(i)];
}
// vector<bool> packs its bits and has no bool& to give, so the template above cannot serve it;
// this overload returns the proxy, which can be assigned like a reference.
std::vector<bool>::reference at(std::vector<bool>& v, int i) { return v[static_cast<std::size_t>(i)]; }

}  // namespace

// ---- creation -----------------------------------------------------------------------------------

void GameMaster::awake() {
    // 1. One keeper: a later one removes itself.
    if (my_GameMaster && my_GameMaster.get() != this) {
        // Leaves before the hooks below are set and any state is built, so the first keeper stays
        // in charge with its progress untouched.
        GameObject::destroy(&game_object());
        return;
    }
    my_GameMaster = Ref<GameMaster>(this);
    GameObject::dont_destroy_on_load(&game_object());
    // The hooks look the keeper up on each call instead of capturing this, since they can be
    // called after this keeper is gone.
    navigation_part::set_keeper_pause_opener([] {
        if (GameMaster* k = my_GameMaster.get()) k->Open_pause();
    });
    frontend::audio_ico::set_keeper_audio([](bool& on) {
        GameMaster* k = my_GameMaster.get();
        if (!k) return false;
        on = k->audio_on;
        return true;
    });

    // 2.
    if (auto* skin = game_object().get_component<SkinManager>()) {
        skinManager = Ref<SkinManager>(skin);
        skin->AwakeMe();
    }

    // 3.
    max_stages = static_cast<int>(boards_in_each_stage.size());
    total_boards = 0;
    max_board = 0;
    // For stages of 3, 5 and 2 boards: max_stages 3, total_boards 10, max_board 5.
    for (int b : boards_in_each_stage) {
        total_boards += b;
        max_board = std::max(max_board, b);
    }
    // The number of icons, and so of padlock and solved flags: in the example 10 with an icon per
    // board, 3 with one per stage.
    total = create_a_stage_icon_for_each_board ? total_boards : max_stages;
    const auto n = static_cast<std::size_t>(std::max(total, 0));
    // Both tables are rectangular, every stage as wide as the longest one. A stage of 2 boards has
    // 5 slots, and loading and saving use just its first 2.
    star_score.assign(static_cast<std::size_t>(max_stages),
                      std::vector<int>(static_cast<std::size_t>(max_board), 0));
    all_cards_collected_in_this_board.assign(static_cast<std::size_t>(max_stages),
                                             std::vector<bool>(static_cast<std::size_t>(max_board), false));
    padlock_open.assign(n, false);
    stage_solved.assign(n, false);
    for (auto* v : {&current_board_in_this_stage, &number_of_win_conditons, &total_star_score,
                    &current_stage_total_score, &collect_all_cards_in_n_boards_current_count,
                    &collect_all_gold_cards_in_n_boards_current_count, &best_combo, &combo_count,
                    &total_combo_sum, &total_gold_cards_taken_in_all_boards})
        v->assign(n, 0);
    score_multiplier.assign(n, 0.0f);
    win_conditions_satisfied.assign(n, {});

    // 4.
    const auto bonuses = static_cast<std::size_t>(std::max(max_number_of_bonuses, 0));
    // Just the containers of the chosen save mode are given a size; the others stay empty, which
    // is why the general load and save loops also test size().
    const auto slots = static_cast<std::size_t>(std::max(max_number_of_wildcards, 0));
    if (save_bonus_selected == save_type::different_saves_for_each_stage)
        bonus_quantity.assign(n, std::vector<int>(bonuses, 0));
    if (save_bonus_selected == save_type::only_one_save_to_keep_among_stages)
        general_bonus.assign(bonuses, 0);
    if (save_wild_cards_selected == save_type::different_saves_for_each_stage)
        wild_cards.assign(n, std::vector<int>(slots, 0));
    if (save_wild_cards_selected == save_type::only_one_save_to_keep_among_stages)
        general_wild_card.assign(slots, 0);

    // 5.
    if (prefs().get_int("savestate") != 0) {
        exist_a_save_state = true;
        Load();
    } else {
        audio_on = true;
    }

    // 6-7. The start-up writes are one record: a stop half-way keeps the old one whole.
    {
        KeyValueStore::Transaction batch(prefs());
        // Comes after the load, since the icons are drawn from the loaded padlocks and progress,
        // and saves everything at its end.
        Generate_stage_screen();
        // Opens an icon whose predecessor is solved but which is still locked, as when stages were
        // added after the last one was won: with icon 2 solved and 3 locked, 3 is opened.
        for (int i = 1; i < total; ++i)
            if (at(stage_solved, i - 1) && !at(padlock_open, i)) Unlock_this_stage_icon(i);
    }

    // 8.
    for (auto& s : screens_array)
        if (GameObject* g = s.get()) g->set_active(false);

    if (sfx_source) sfx_source->set_mute(!audio_on);
    if (music_source) music_source->set_mute(!audio_on);
    // The stage scenes play the keeper's music, not their area's.
    if (my_GameMaster.get() == this) frontend::PlaySceneScript::set_music_owner(this);
}

// The layer belongs to this object and always goes, but my_GameMaster is cleared only by the
// keeper it names. A surplus keeper's end must not drop the real one.
void GameMaster::on_destroy() {
    pop_input_layer(screen_layer_);
    if (my_GameMaster.get() == this) my_GameMaster = nullptr;
    frontend::PlaySceneScript::release_music_owner(this);
}

void GameMaster::start() {
    if (my_GameMaster.get() != this) return;
    start_routine(*this, Start_me());
}

// The logo is optional: at zero or fewer seconds home comes up at once. Music starts with home,
// not under the logo.
Routine GameMaster::Start_me() {
    if (show_logo_for_n_seconds > 0) {
        Show_this_screen(current_screen::logo);
        co_await wait_seconds(show_logo_for_n_seconds);
    }
    Show_this_screen(current_screen::home);
    Play_music();
}

void GameMaster::end_stage_mode() {
    // A pause left open would keep the menu's time stopped.
    if (paused_) time().time_scale = pause_found_time_scale_ == 0 ? 1.0f : pause_found_time_scale_;
    paused_ = false;
    // Cleared at once, so no code finds a keeper that is on its way out; on_destroy() then sees
    // that the name is no longer its own.
    my_GameMaster = nullptr;
    frontend::PlaySceneScript::release_music_owner(this);
    // The screens are children of the keeper's object and go with it.
    screens_array.clear();
    GameObject::destroy(&game_object());
}

void GameMaster::leave_for_menu() {
    GameMaster* k = my_GameMaster.get();
    if (!k) return;
    k->Gui_sfx(k->tap_sfx);
    k->end_stage_mode();
    load_scene("MainMenu");
}

// The pause is closed first so that the stages scene starts with time running and not stopped. The
// screen is shown by number because that overload also plays the tap sound.
void GameMaster::leave_board_for_stages() {
    GameMaster* k = my_GameMaster.get();
    if (!k) return;
    k->Close_pause();
    k->Show_this_screen(static_cast<int>(current_screen::stage));
    load_scene("stages");
}

// Goes one screen up and returns whether the request was used. On the game screen it returns
// false, which leaves the key to others; logo and loading swallow it.
bool GameMaster::back() {
    switch (current_screen_selected) {
        case current_screen::pause:
            Close_pause();
            Show_this_screen(static_cast<int>(current_screen::game));
            return true;
        case current_screen::skin:
            // Escape is the screen's Cancel: choices not confirmed with OK go.
            if (SkinManager* s = skinManager.get()) s->Cancel();
            Show_this_screen(static_cast<int>(screen_before_skin));
            return true;
        case current_screen::stage:
            Show_this_screen(static_cast<int>(current_screen::home));
            return true;
        case current_screen::end:
            leave_board_for_stages();
            return true;
        case current_screen::home:
            leave_for_menu();
            return true;
        case current_screen::game:
            return false;
        default:
            return true;  // logo, loading: nothing to go back to
    }
}

bool GameMaster::on_key(const KeyPress& key) {
    if (key.name != "escape" || key.ctrl || key.alt) return false;
    return back();
}

void GameMaster::refresh_sound_icons() {
    if (frontend::audio_ico* i = sound_icon.get()) i->Update_me();
}

// ---- reading -----------------------------------------------------------------------------------

void GameMaster::Load() {
    // Fills the arrays that awake() sized. Flags are read per icon and records per stage, and
    // ranges are checked last, when all the numbers are in.
    KeyValueStore& kv = prefs();
    audio_on = kv.get_int("audio_on") != 0;
    current_stage = kv.get_int("current_stage");
    for (int i = 0; i < total; ++i) {
        at(padlock_open, i) = read_bool(keeper_keys::padlock(i));
        at(stage_solved, i) = read_bool(keeper_keys::stage_solved(i));
    }
    for (int s = 0; s < max_stages; ++s) Load_this_stage(s);
    check_loaded_ranges();
}

// Reads one stage under the keys Save_this_stage() writes; a key changed in one must change in the
// other. A bad index is logged and reads nothing.
void GameMaster::Load_this_stage(int s) {
    if (s < 0 || s >= static_cast<int>(boards_in_each_stage.size())) {
        log_warning("IndexOutOfRange");
        return;
    }
    KeyValueStore& kv = prefs();
    at(number_of_win_conditons, s) = kv.get_int("number_of_win_conditons_in_stage" + s_(s));
    // The grid holds 10 goals; a bigger stored count would read past it.
    at(number_of_win_conditons, s) = stored_values::check_int(
        stored_values::Value::stage_goals, at(number_of_win_conditons, s),
        "key-value store 'number_of_win_conditons_in_stage" + s_(s) + "'", {kMaxGoals, 0});
    for (int j = 0; j < at(number_of_win_conditons, s); ++j)
        at(win_conditions_satisfied, s)[static_cast<std::size_t>(j)] =
            read_bool("stage" + s_(s) + "win_condition_n" + s_(j));
    at(current_board_in_this_stage, s) = kv.get_int("current_progress_in_stage_" + s_(s));
    at(best_combo, s) = kv.get_int("best_combo_" + s_(s));
    at(combo_count, s) = kv.get_int("combo_count_" + s_(s));
    at(total_combo_sum, s) = kv.get_int("total_combo_sum_" + s_(s));
    at(score_multiplier, s) = kv.get_float("score_multiplier_" + s_(s));
    at(total_star_score, s) = kv.get_int("total_star_score_" + s_(s));
    at(current_stage_total_score, s) = kv.get_int("current_stage_total_score_" + s_(s));
    at(collect_all_cards_in_n_boards_current_count, s) =
        kv.get_int("collect_all_cards_in_n_boards_current_count_" + s_(s));
    at(collect_all_gold_cards_in_n_boards_current_count, s) =
        kv.get_int("collect_all_gold_cards_in_n_boards_current_count_" + s_(s));
    at(total_gold_cards_taken_in_all_boards, s) = kv.get_int("total_gold_cards_taken_in_all_boards_" + s_(s));
    for (int b = 0; b < at(boards_in_each_stage, s); ++b) {
        at(at(star_score, s), b) = kv.get_int("star_score_stage" + s_(s) + "_board" + s_(b));
        at(all_cards_collected_in_this_board, s)[static_cast<std::size_t>(b)] =
            read_bool("all_cards_collected_in_this_board" + s_(s) + "_board" + s_(b));
    }
    if (save_bonus_selected == save_type::different_saves_for_each_stage)
        for (int j = 0; j < max_number_of_bonuses; ++j)
            at(at(bonus_quantity, s), j) = kv.get_int(s_(s) + "bonus" + s_(j));
    if (save_wild_cards_selected == save_type::different_saves_for_each_stage)
        for (int j = 0; j < max_number_of_wildcards; ++j)
            at(at(wild_cards, s), j) = kv.get_int(s_(s) + "wild_card" + s_(j));
}

void GameMaster::check_loaded_ranges() {
    // Stored numbers index the stages and boards: one past them would play no board at all.
    if (current_stage < 0 || current_stage >= max_stages) {
        if (current_stage != 0)
            log_warning("current_stage " + s_(current_stage) + " is not a stage; using stage 0");
        current_stage = 0;
    }
    for (int s = 0; s < max_stages; ++s) {
        // A reference, so the corrected number goes straight back into the array. In a stage of 4
        // boards 4 is kept, while 5 and -1 both become 0.
        int& p = at(current_board_in_this_stage, s);
        // Progress may equal the board count (the stage done); past it, or negative, it is stale.
        p = stored_values::check_int(stored_values::Value::stage_progress, p,
                                     "key-value store 'current_progress_in_stage_" + s_(s) + "'",
                                     {at(boards_in_each_stage, s), 0});
    }
}

void GameMaster::Load_general_bonus() {
    for (int j = 0; j < max_number_of_bonuses && j < static_cast<int>(general_bonus.size()); ++j)
        at(general_bonus, j) = prefs().get_int("general_bonus" + s_(j));
}

void GameMaster::Load_general_wild_cards() {
    const int slots = static_cast<int>(general_wild_card.size());
    // Limited to the slots that exist: with 3 slots a stored 5 becomes 3, and in the other modes,
    // with no slots, it becomes 0.
    general_wild_cards_quantity = stored_values::check_int(
        stored_values::Value::wild_slots_filled, prefs().get_int("general_wild_cards_quantity"),
        "key-value store 'general_wild_cards_quantity'", {slots, 0});
    for (int j = 0; j < max_number_of_wildcards && j < slots; ++j)
        at(general_wild_card, j) = prefs().get_int("general_wild_card" + s_(j));
}

// ---- writing -----------------------------------------------------------------------------------

void GameMaster::Save_options() { write_bool("audio_on", audio_on); }

// Has a transaction of its own because Erase_this_stage_save() calls it alone; Save_everything()
// calls it inside a larger one.
void GameMaster::Save_this_stage(int s) {
    if (s < 0 || s >= static_cast<int>(boards_in_each_stage.size())) {
        log_warning("IndexOutOfRange");
        return;
    }
    KeyValueStore& kv = prefs();
    KeyValueStore::Transaction batch(kv);
    kv.set_int("number_of_win_conditons_in_stage" + s_(s), at(number_of_win_conditons, s));
    for (int j = 0; j < std::min(at(number_of_win_conditons, s), kMaxGoals); ++j)
        write_bool("stage" + s_(s) + "win_condition_n" + s_(j),
                   at(win_conditions_satisfied, s)[static_cast<std::size_t>(j)]);
    kv.set_int("current_progress_in_stage_" + s_(s), at(current_board_in_this_stage, s));
    kv.set_int("best_combo_" + s_(s), at(best_combo, s));
    kv.set_int("combo_count_" + s_(s), at(combo_count, s));
    kv.set_int("total_combo_sum_" + s_(s), at(total_combo_sum, s));
    kv.set_float("score_multiplier_" + s_(s), at(score_multiplier, s));
    kv.set_int("total_star_score_" + s_(s), at(total_star_score, s));
    kv.set_int("current_stage_total_score_" + s_(s), at(current_stage_total_score, s));
    kv.set_int("collect_all_cards_in_n_boards_current_count_" + s_(s),
               at(collect_all_cards_in_n_boards_current_count, s));
    kv.set_int("collect_all_gold_cards_in_n_boards_current_count_" + s_(s),
               at(collect_all_gold_cards_in_n_boards_current_count, s));
    kv.set_int("total_gold_cards_taken_in_all_boards_" + s_(s), at(total_gold_cards_taken_in_all_boards, s));
    for (int b = 0; b < at(boards_in_each_stage, s); ++b) {
        kv.set_int("star_score_stage" + s_(s) + "_board" + s_(b), at(at(star_score, s), b));
        write_bool("all_cards_collected_in_this_board" + s_(s) + "_board" + s_(b),
                   at(all_cards_collected_in_this_board, s)[static_cast<std::size_t>(b)]);
    }
    if (save_bonus_selected == save_type::different_saves_for_each_stage)
        for (int j = 0; j < max_number_of_bonuses; ++j)
            kv.set_int(s_(s) + "bonus" + s_(j), at(at(bonus_quantity, s), j));
    if (save_wild_cards_selected == save_type::different_saves_for_each_stage)
        for (int j = 0; j < max_number_of_wildcards; ++j)
            kv.set_int(s_(s) + "wild_card" + s_(j), at(at(wild_cards, s), j));
}

// Saves the keeper's state as one record. Solved flags are not among it: Stage_solved() stores
// each as it is set.
void GameMaster::Save_everything() {
    KeyValueStore& kv = prefs();
    KeyValueStore::Transaction batch(kv);
    Save_options();
    kv.set_int("current_stage", current_stage);
    for (int i = 0; i < total; ++i) write_bool(keeper_keys::padlock(i), at(padlock_open, i));
    for (int s = 0; s < max_stages; ++s) Save_this_stage(s);
    kv.set_int("total_boards", total_boards);
    exist_a_save_state = true;
    // The mark awake() looks for to decide whether to load; without it the other keys are not read
    // at the next start.
    kv.set_int("savestate", 1);
}

void GameMaster::Save_general_bonus() {
    KeyValueStore::Transaction batch(prefs());
    for (int j = 0; j < max_number_of_bonuses && j < static_cast<int>(general_bonus.size()); ++j)
        prefs().set_int("general_bonus" + s_(j), at(general_bonus, j));
}

void GameMaster::Save_general_wild_cards() {
    KeyValueStore::Transaction batch(prefs());
    prefs().set_int("general_wild_cards_quantity", general_wild_cards_quantity);
    for (int j = 0; j < max_number_of_wildcards && j < static_cast<int>(general_wild_card.size()); ++j)
        prefs().set_int("general_wild_card" + s_(j), at(general_wild_card, j));
}

// ---- erasing -----------------------------------------------------------------------------------

void GameMaster::Erase_this_board_save(int s, int b) {
    // b is held to the table's width, which may exceed the boards of this stage. Just the memory
    // is cleared here; the store changes when the stage is next saved.
    if (!stage_valid(s) || b < 0 || b >= max_board) return;
    at(at(star_score, s), b) = 0;
    at(all_cards_collected_in_this_board, s)[static_cast<std::size_t>(b)] = false;
}

// Clears a stage's results so it can be played again, first in memory and then in the store. Its
// padlock and solved flag are kept, so the stages after it stay open.
void GameMaster::Erase_this_stage_save(int s) {
    if (!stage_valid(s)) return;
    log_warning("Erase_current_stage_save: " + s_(s));
    at(best_combo, s) = at(combo_count, s) = at(total_combo_sum, s) = 0;
    at(score_multiplier, s) = 0;
    at(total_star_score, s) = at(collect_all_cards_in_n_boards_current_count, s) =
        at(collect_all_gold_cards_in_n_boards_current_count, s) =
            at(total_gold_cards_taken_in_all_boards, s) = 0;
    for (int j = 0; j < std::min(at(number_of_win_conditons, s), kMaxGoals); ++j)
        at(win_conditions_satisfied, s)[static_cast<std::size_t>(j)] = false;
    at(current_stage_total_score, s) = 0;
    if (save_bonus_selected == save_type::different_saves_for_each_stage)
        std::fill(at(bonus_quantity, s).begin(), at(bonus_quantity, s).end(), 0);
    if (save_wild_cards_selected == save_type::different_saves_for_each_stage) {
        general_wild_cards_quantity = 0;
        std::fill(at(wild_cards, s).begin(), at(wild_cards, s).end(), -99);
    }
    // Only with one icon per stage do progress and board results go too. With an icon per board,
    // progress holds the board that was picked, and is left alone.
    if (!create_a_stage_icon_for_each_board) {
        at(current_board_in_this_stage, s) = 0;
        // The icon may be gone with its scene, so its reference is tested. Redrawing also sets the
        // icon's own progress to 0 and leaves it unlocked.
        if (s < static_cast<int>(stageButton_array.size()))
            if (stageButton* icon = stageButton_array[static_cast<std::size_t>(s)].get())
                icon->Update_me(s, 0, false);
        for (int b = 0; b < at(boards_in_each_stage, s); ++b) Erase_this_board_save(s, b);
    }
    Save_this_stage(s);
}

// delete_all() empties the whole store, not only the keeper's keys. The arrays in memory are left
// as they are.
void GameMaster::Erase_saves() {
    log_warning("Erase_save data");
    KeyValueStore::Transaction batch(prefs());
    prefs().delete_all();
    exist_a_save_state = false;
}

// ---- screens and icons -------------------------------------------------------------------------

const char* GameMaster::screen_name(current_screen s) {
    // In the order of the enum, because the value is the index. A new screen also means raising
    // the limits here, in screen_from_name() and in the numbered Show_this_screen().
    static const char* names[] = {"logo", "home", "stage", "loading", "game", "pause", "end", "skin"};
    const int i = static_cast<int>(s);
    return i >= 0 && i < 8 ? names[i] : "none";
}

bool GameMaster::screen_from_name(const std::string& name, current_screen& out) {
    for (int i = 0; i < 8; ++i)
        if (name == screen_name(static_cast<current_screen>(i))) {
            out = static_cast<current_screen>(i);
            return true;
        }
    return false;
}

void GameMaster::Show_this_screen(current_screen this_screen) {
    auto screen = [&](current_screen s) -> GameObject* {
        const auto i = static_cast<std::size_t>(s);
        return i < screens_array.size() ? screens_array[i].get() : nullptr;
    };
    // The old screen goes before the new one comes, so showing the current screen again leaves it
    // active.
    if (GameObject* g = screen(current_screen_selected)) g->set_active(false);
    // Has to run before current_screen_selected is overwritten. Showing skin while it is up keeps
    // the earlier screen, or Cancel would lead back to skin.
    if (this_screen == current_screen::skin && current_screen_selected != current_screen::skin)
        screen_before_skin = current_screen_selected;
    current_screen_selected = this_screen;
    if (GameObject* g = screen(this_screen)) g->set_active(true);
    // Any screen but the game's own covers what lies under the keeper (a board under "Paused").
    pop_input_layer(screen_layer_);
    screen_layer_ = this_screen == current_screen::game
                        ? 0
                        : push_input_layer(std::string("keeper ") + screen_name(this_screen),
                                           LayerKind::screen, {&game_object()});
}

void GameMaster::Show_this_screen(int this_screen) {
    Gui_sfx(tap_sfx);
    if (this_screen < 0 || this_screen > 7) return;
    Show_this_screen(static_cast<current_screen>(this_screen));
}

void GameMaster::Generate_stage_screen() {
    log_debug("Generate_stage_screen()");
    stageButton_array.clear();
    // Makes one icon, from the template if there is one and otherwise as a bare object, and
    // appends it, so its place in stageButton_array is its icon number.
    auto make_icon = [&](int n) -> stageButton* {
        GameObject* tpl = stageIcoObj.get();
        Transform* parent = stage_container.get();
        GameObject* g =
            tpl ? GameObject::instantiate(*tpl, parent) : GameObject::create("stage_icon", parent);
        g->set_name("stage_icon_" + s_(n));
        g->set_active(true);
        auto* b = g->get_component<stageButton>();
        if (!b) b = g->add_component<stageButton>();
        // A copy's references still name the template's parts: point them at the copy's own.
        if (tpl) {
            b->image = Ref<Image>(g->get_component<Image>());
            if (Transform* t = g->transform().find("number"))
                b->stage_number_text = Ref<Text>(t->game_object().get_component<Text>());
            if (Transform* t = g->transform().find("progress"))
                b->progress_text = Ref<Text>(t->game_object().get_component<Text>());
            if (Transform* t = g->transform().find("completed"))
                b->completed_mark = Ref<GameObject>(&t->game_object());
        }
        stageButton_array.emplace_back(b);
        return b;
    };
    if (create_a_stage_icon_for_each_board) {
        // n counts boards through all stages and b restarts in each. With stages of 3, 5 and 2
        // boards, the first board of stage 1 has n = 3 and b = 0; b is passed as the progress,
        // which Click_me() takes as the board to play.
        int n = 0;
        for (int s = 0; s < max_stages; ++s)
            for (int b = 0; b < at(boards_in_each_stage, s); ++b, ++n)
                make_icon(n)->Update_me(n, b, !at(padlock_open, n), s);
    } else {
        for (int n = 0; n < max_stages; ++n)
            make_icon(n)->Update_me(n, at(current_board_in_this_stage, n), !at(padlock_open, n), 0);
    }
    for (std::size_t n = 0; n < stageButton_array.size(); ++n)
        if (stageButton* b = stageButton_array[n].get())
            b->Update_completed(at(stage_solved, static_cast<int>(n)));
    // The first icon is never left locked. It is opened once the icons exist, so the one on screen
    // changes too.
    if (total > 0) Unlock_this_stage_icon(0);
    // On a first start this also creates the save, with its savestate mark.
    Save_everything();
}

// Opens an icon in memory, on screen and in the store together. Opening one means the one before
// it was won, so that is marked solved too.
void GameMaster::Unlock_this_stage_icon(int i) {
    if (i < 0 || i >= total) return;
    at(padlock_open, i) = true;
    if (i < static_cast<int>(stageButton_array.size()))
        if (stageButton* icon = stageButton_array[static_cast<std::size_t>(i)].get())
            icon->Update_padlock(false);
    prefs().set_int(keeper_keys::padlock(i), 1);
    if (i > 0) Stage_solved(i - 1);
}

// Does not open the next icon; Unlock_this_stage_icon() calls this and not the other way round, so
// the two cannot loop.
void GameMaster::Stage_solved(int i) {
    if (i < 0 || i >= total) return;
    log_debug("Stage_solved: " + s_(i));
    at(stage_solved, i) = true;
    prefs().set_int(keeper_keys::stage_solved(i), 1);
    if (i < static_cast<int>(stageButton_array.size()))
        if (stageButton* icon = stageButton_array[static_cast<std::size_t>(i)].get())
            icon->Update_completed(true);
}

// ---- pause and sound ---------------------------------------------------------------------------

void GameMaster::Open_pause() {
    Gui_sfx(tap_sfx);
    Show_this_screen(current_screen::pause);
    // What the pause found comes back when it closes: a board paused mid-deal, or behind its
    // goals window or result, must not take taps afterwards.
    if (!paused_) {
        // Noted on the first call only. A second call would find time at 0 and taps off, both set
        // by the pause itself, and closing would bring those back.
        pause_found_time_scale_ = time().time_scale;
        deck* d = deck::this_deck;
        pause_found_can_move_ = d && d->player_can_move;
    }
    paused_ = true;
    time().time_scale = 0;
    if (deck* d = deck::this_deck) d->player_can_move = false;
}

void GameMaster::Close_pause() {
    // Called with no pause open, it just sets time to normal speed. A pause that found time
    // stopped also ends at 1, because restoring 0 would leave the scene frozen: found 2 gives 2,
    // found 0 gives 1.
    time().time_scale = paused_ ? pause_found_time_scale_ : 1.0f;
    if (time().time_scale == 0) time().time_scale = 1;
    if (deck* d = deck::this_deck; d && paused_) d->player_can_move = pause_found_can_move_;
    paused_ = false;
}

void GameMaster::Retry() {
    // The retry's slide-out runs on scaled time: a paused board would never get there.
    if (paused_) Close_pause();
    if (deck* d = deck::this_deck) d->Retry();
}

namespace {
// What quitting does is supplied through set_quit_handler(); until then Quit() does no more than
// log and play its sound.
std::function<void()> g_quit;
}  // namespace

void GameMaster::set_quit_handler(std::function<void()> quit) { g_quit = std::move(quit); }

void GameMaster::Quit() {
    log_debug("Quit");
    Gui_sfx(tap_sfx);
    if (g_quit) g_quit();
}

// Mutes instead of stopping, so the music runs on silently and is heard at once when the sound is
// switched back on.
void GameMaster::Sfx_on_off() {
    audio_on = !audio_on;
    if (AudioSource* s = sfx_source.get()) s->set_mute(!audio_on);
    if (AudioSource* m = music_source.get()) m->set_mute(!audio_on);
    Save_options();
}

// Sounds played here share one source, so a new one cuts off the last. Nothing is started while
// the sound is off.
void GameMaster::Gui_sfx(const AudioClip& gui_sound) {
    AudioSource* s = sfx_source.get();
    if (!s || !audio_on || gui_sound.empty()) return;
    if (s->is_playing()) s->stop();
    s->set_clip(gui_sound);
    s->set_loop(false);
    s->play();
}

// Starts even with the sound off: the source is muted then, and Sfx_on_off() only lifts the mute.
void GameMaster::Play_music() {
    AudioSource* m = music_source.get();
    if (!m || music.empty()) return;
    m->set_clip(music);
    m->set_loop(true);
    m->play();
}

// ---- stageButton -------------------------------------------------------------------------------

void stageButton::Update_me(int my_number, int my_progress, bool my_padlock, int stage_scene_number) {
    // The numbers must be set before the padlock and progress calls at the end, which read
    // total_boards_in_this_stage. With an icon per board my_number is the icon and
    // stage_scene_number its stage; otherwise my_number is the stage itself.
    GameMaster* k = GameMaster::my_GameMaster.get();
    if (k && k->create_a_stage_icon_for_each_board) {
        total_boards_in_this_stage = 1;
        number = my_number;
        stage_number = stage_scene_number;
    } else {
        stage_number = my_number;
        total_boards_in_this_stage =
            k && k->stage_valid(my_number) ? k->boards_in_each_stage[static_cast<std::size_t>(my_number)] : 1;
    }
    if (Text* t = stage_number_text.get()) t->text = std::to_string(my_number + 1);
    Update_padlock(my_padlock);
    Update_progress(my_progress);
}

void stageButton::Update_padlock(bool my_padlock) {
    padlock = my_padlock;
    if (Image* img = image.get()) img->sprite = padlock ? padlock_sprite : normal_sprite;
    // The locked image carries its padlock where the number goes.
    if (Text* t = stage_number_text.get()) t->game_object().set_active(!padlock);
    if (Text* t = progress_text.get())
        t->game_object().set_active(!padlock && total_boards_in_this_stage > 1);
}

void stageButton::Update_progress(int my_progress) {
    progress = my_progress;
    if (Text* t = progress_text.get())
        t->text = std::to_string(progress) + "/" + std::to_string(total_boards_in_this_stage);
}

void stageButton::Update_completed(bool solved) {
    completed = solved;
    if (GameObject* m = completed_mark.get()) m->set_active(solved);
}

// Picks the stage and starts loading it; a locked icon just plays the error sound. What progress
// means depends on the icons: the board to play with one per board, the boards already done with
// one per stage.
void stageButton::Click_me() {
    GameMaster* k = GameMaster::my_GameMaster.get();
    if (!k) return;
    if (padlock) {
        k->Gui_sfx(k->tap_error_sfx);
        return;
    }
    if (k->create_a_stage_icon_for_each_board) {
        log_debug(std::to_string(number) + "," + std::to_string(progress));
        k->current_icon = number;
        k->current_stage = stage_number;
        if (k->stage_valid(stage_number))
            k->current_board_in_this_stage[static_cast<std::size_t>(stage_number)] = progress;
        k->Erase_this_board_save(stage_number, progress);
    } else {
        k->current_icon = stage_number;
        // A finished stage, say 5/5, starts over: the erase resets progress to 0, on the icon and
        // in the keeper. An unfinished one goes on from its stored board.
        if (progress == total_boards_in_this_stage) k->Erase_this_stage_save(stage_number);
        k->current_stage = stage_number;
    }
    k->Gui_sfx(k->tap_sfx);
    start_routine(*k, Load_stage());
}

Routine stageButton::Load_stage() {
    // Runs on the keeper, which outlives this icon's scene; the stage is read when the wait ends.
    co_await wait_seconds_realtime(0.5f);
    // Looked up again because the keeper may have been ended during the wait. From here on no
    // member of the icon is used, and none may be.
    GameMaster* k = GameMaster::my_GameMaster.get();
    if (!k) co_return;
    k->Show_this_screen(GameMaster::current_screen::loading);
    const std::string scene = "stage_" + std::to_string(k->current_stage);
    // A hook, when set, replaces load_scene() entirely. A false from either is just logged, and
    // the loading screen stays up.
    if (k->load_scene_hook ? !k->load_scene_hook(scene) : !load_scene(scene))
        log_error("stage icon: no scene " + scene);
}
