// The progress keeper and the skin chooser as the board controller uses them. Without a keeper
// every call is skipped.
#include "progress/keeper_part.hpp"

#include <algorithm>

#include "board/deck.hpp"
#include "platform/kv_store.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "profile/data_manager.hpp"
#include "profile/stored_values.hpp"
#include "progress/campaign_skins.hpp"
#include "progress/game_master.hpp"
#include "progress/skin_manager.hpp"

using namespace pellavo;
using save_type = keeper_design::save_type;

namespace {

// Carries a stage board's progress between the running deck and the GameMaster, which holds one
// record per stage. Load_from_gamemaster copies the current stage's record into the board and
// Save_in_gamemaster copies it back; scores, booster charges and wild cards travel or stay behind
// as the design's modes say. keeper_board_won moves the record on, stores it together with the
// award and then calls settle_stage_award, which works from the stored keys and the paid marks.
// keeper_route picks the next scene from the board number that the win has moved on.
GameMaster* keeper() { return GameMaster::my_GameMaster.get(); }

// A stored booster charge, checked against the board's maximum for that booster.
int stored_charges(const deck& d, int j, int stored, const std::string& key) {
    // A booster past the end of max_bonus_quantity has no maximum of its own, so the stored number
    // serves as its own limit.
    const int most = j < static_cast<int>(d.max_bonus_quantity.size())
                         ? d.max_bonus_quantity[static_cast<std::size_t>(j)]
                         : stored;
    // A negative maximum counts as 0. The key goes along so that a message can name the stored
    // value it is about.
    return stored_values::check_int(stored_values::Value::booster_charges, stored,
                                    "key-value store '" + key + "'", {std::max(0, most), 0});
}

// Takes a signed index and refuses a negative one before any cast to size_t, where -1 would become
// a huge number.
template <typename T>
bool has(const std::vector<T>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size());
}

// Restores one stored slot into the row; codes with no card behind them are skipped.
void restore_slot(wild_card_deck& row, int code) {
    // A code is a rank from 0 to 12, or 100 for a joker: 7 adds a card of rank 7, 100 adds a
    // normal joker with -99 in place of a rank. slot_code writes the same codes.
    if (code >= 0 && code <= 12)
        row.Add_wild_card(code, card_class::joker_type::none);
    else if (code == 100)
        row.Add_wild_card(-99, card_class::joker_type::normal);
    // -99 is an empty slot; 13..99 would be a rank with no image, anything else is not a code.
}

// The reverse of restore_slot. A slot reads -99 when it lies past the row, its object is gone or
// has no wild_card, or the object is inactive, so a hidden card is stored as an empty slot.
int slot_code(const wild_card_deck& row, int j) {
    if (!has(row.my_cards, j)) return -99;
    GameObject* g = row.my_cards[static_cast<std::size_t>(j)].get();
    const wild_card* w = g ? g->get_component<wild_card>() : nullptr;
    if (!g || !w || !g->active_self()) return -99;
    // The joker test has to come before the rank: a restored joker is added with -99 as its rank,
    // which would be stored as an empty slot.
    if (w->my_joker != card_class::joker_type::none) return 100;
    return w->my_rank;
}

}  // namespace

bool keeper_part::keeper_exists() const { return keeper() != nullptr; }

// Tells the keeper how many goals this board has, held to 0..kMaxGoals because the keeper has room
// for that many flags per stage.
void keeper_part::keeper_store_win_condition_count() {
    GameMaster* k = keeper();
    if (!k || !k->stage_valid(k->current_stage)) return;
    k->number_of_win_conditons[static_cast<std::size_t>(k->current_stage)] =
        std::clamp(self().number_of_win_conditions, 0, GameMaster::kMaxGoals);
}

// True means that faces and a back were given to the board. The background is set first and on its
// own, so it may have changed even when the result is false for lack of faces or backs.
bool keeper_part::apply_keeper_skin() {
    GameMaster* k = keeper();
    // Campaign boards take the same stored choice.
    if (!k) return progress::apply_campaign_skin(self());
    SkinManager* skin = k->skinManager.get();
    if (!skin || !skin->enabled()) return false;
    deck& d = self();
    // The emptiness test must stay in front of the index: stored_background answers 0 for an empty
    // list as well.
    if (skin->player_can_choose_background && !skin->backgrounds.empty())
        if (SpriteRenderer* bg = d.background_image.get())
            bg->sprite = skin->backgrounds[static_cast<std::size_t>(skin->stored_background())];
    if (skin->deckSprite.empty() || skin->cards_back.empty()) return false;
    d.Update_card_skin(skin->deckSprite[static_cast<std::size_t>(skin->stored_card())],
                       skin->cards_back[static_cast<std::size_t>(skin->stored_card_back())]);
    return true;
}

// Fills the board from the record of the current stage in three independent parts: summed scores,
// booster charges, wild cards. Each follows its own mode, and a mode that matches no branch leaves
// the board's own values alone.
void keeper_part::Load_from_gamemaster() {
    GameMaster* k = keeper();
    if (!k || !k->stage_valid(k->current_stage)) return;
    deck& d = self();
    const int stage = k->current_stage;
    const auto s = static_cast<std::size_t>(stage);
    log_debug("Load_from_gamemaster()");
    // Set first, because the loops and the first-board rules below depend on it.
    d.current_board = k->current_board_in_this_stage[s];

    if (d.win_condition_must_be_reach_selected ==
        win_condition_must_be_reach::as_sum_of_all_boards_into_array) {
        d.best_combo = k->best_combo[s];
        d.combo_count = k->combo_count[s];
        d.total_combo_sum = k->total_combo_sum[s];
        // Save_in_gamemaster stores no flag for this bonus, so it is worked out again from the
        // restored sum: with a target of 20, a sum of 20 already counts.
        if (d.total_combo_sum >= d.combo_sum_target_to_trigger_the_score_bonus)
            d.combo_sum_bonus_obtained = true;
        d.score_multiplier = k->score_multiplier[s];
        // The running score and the part gained in earlier boards start from the same sum, so at
        // this point the current board has added nothing.
        d.current_score = d.score_gained_in_previous_boards = k->current_stage_total_score[s];
        d.total_star_score = k->total_star_score[s];
        d.collect_all_cards_in_n_boards_current_count = k->collect_all_cards_in_n_boards_current_count[s];
        d.collect_all_gold_cards_in_n_boards_current_count =
            k->collect_all_gold_cards_in_n_boards_current_count[s];
        d.total_gold_cards_taken_in_all_boards = k->total_gold_cards_taken_in_all_boards[s];
        // Copies the boards before the current one: with current_board 2 these are entries 0 and
        // 1. Both lists are checked, since their lengths are set separately.
        for (int i = 0; i < d.current_board; ++i) {
            if (has(d.current_star_score, i) && has(k->star_score[s], i))
                d.current_star_score[static_cast<std::size_t>(i)] =
                    k->star_score[s][static_cast<std::size_t>(i)];
            if (has(d.all_cards_collected_in_this_board, i) &&
                has(k->all_cards_collected_in_this_board[s], i))
                d.all_cards_collected_in_this_board[static_cast<std::size_t>(i)] =
                    k->all_cards_collected_in_this_board[s][static_cast<std::size_t>(i)];
        }
        for (int i = 0; i < d.number_of_win_conditions && i < GameMaster::kMaxGoals; ++i)
            if (has(d.win_conditions_satisfied, i))
                d.win_conditions_satisfied[static_cast<std::size_t>(i)] =
                    k->win_conditions_satisfied[s][static_cast<std::size_t>(i)];
    }

    // The smaller of the two counts, so that neither side is indexed past its end.
    const int bonuses = std::min(k->max_number_of_bonuses, static_cast<int>(d.current_bonus_quantity.size()));
    if (k->save_bonus_selected == save_type::different_saves_for_each_stage) {
        // The first board of a stage keeps its own charges.
        if (d.current_board > 0)
            for (int j = 0; j < bonuses && has(k->bonus_quantity[s], j); ++j)
                d.current_bonus_quantity[static_cast<std::size_t>(j)] =
                    stored_charges(d, j, k->bonus_quantity[s][static_cast<std::size_t>(j)],
                                   std::to_string(stage) + "bonus" + std::to_string(j));
    } else if (k->save_bonus_selected == save_type::only_one_save_to_keep_among_stages) {
        // The shared charges are loaded before they are copied. Unlike the charges kept per stage,
        // they also apply to a stage's first board.
        k->Load_general_bonus();
        for (int j = 0; j < bonuses && has(k->general_bonus, j); ++j)
            d.current_bonus_quantity[static_cast<std::size_t>(j)] = stored_charges(
                d, j, k->general_bonus[static_cast<std::size_t>(j)], "general_bonus" + std::to_string(j));
    }

    wild_card_deck* row = d.my_wild_card_deck.get();
    if (!row) return;
    if (k->save_wild_cards_selected == save_type::different_saves_for_each_stage) {
        // Initiate comes before the first-board test, so board 0 starts with the row as Initiate
        // leaves it and takes no stored slots.
        row->Initiate();
        if (d.current_board < 1) return;
        for (int j = 0; j < k->max_number_of_wildcards && has(k->wild_cards[s], j); ++j)
            restore_slot(*row, k->wild_cards[s][static_cast<std::size_t>(j)]);
    } else if (k->save_wild_cards_selected == save_type::only_one_save_to_keep_among_stages) {
        // One row shared by the stages: it is restored on the first board too, up to the stored
        // number of cards.
        row->Initiate();
        k->Load_general_wild_cards();
        for (int j = 0; j < k->general_wild_cards_quantity && has(k->general_wild_card, j); ++j)
            restore_slot(*row, k->general_wild_card[static_cast<std::size_t>(j)]);
    }
}

// Copies the board into the keeper's memory; writing to the store is left to Save_this_stage. With
// go_to_next_board the record moves on, while the deck's own current_board stays as it is.
void keeper_part::Save_in_gamemaster(bool go_to_next_board) {
    GameMaster* k = keeper();
    if (!k || !k->stage_valid(k->current_stage)) return;
    deck& d = self();
    const auto s = static_cast<std::size_t>(k->current_stage);
    const int cb = d.current_board;

    if (d.win_condition_must_be_reach_selected ==
        win_condition_must_be_reach::as_sum_of_all_boards_into_array) {
        k->best_combo[s] = d.best_combo;
        k->combo_count[s] = d.combo_count;
        k->total_combo_sum[s] = d.total_combo_sum;
        k->score_multiplier[s] = d.score_multiplier;
        k->current_stage_total_score[s] = d.current_score;
        k->total_star_score[s] = d.total_star_score;
        // The stars are filed under the keeper's board number, which the end of this method may
        // raise. Moving that step up would put them under the next board.
        const int progress = k->current_board_in_this_stage[s];
        if (has(k->star_score[s], progress) && has(d.current_star_score, cb))
            k->star_score[s][static_cast<std::size_t>(progress)] =
                d.current_star_score[static_cast<std::size_t>(cb)];
        if (has(k->all_cards_collected_in_this_board[s], cb) && has(d.all_cards_collected_in_this_board, cb))
            k->all_cards_collected_in_this_board[s][static_cast<std::size_t>(cb)] =
                d.all_cards_collected_in_this_board[static_cast<std::size_t>(cb)];
        k->collect_all_cards_in_n_boards_current_count[s] = d.collect_all_cards_in_n_boards_current_count;
        k->collect_all_gold_cards_in_n_boards_current_count[s] =
            d.collect_all_gold_cards_in_n_boards_current_count;
        k->total_gold_cards_taken_in_all_boards[s] = d.total_gold_cards_taken_in_all_boards;
        for (int i = 0; i < d.number_of_win_conditions && i < GameMaster::kMaxGoals; ++i)
            if (has(d.win_conditions_satisfied, i))
                k->win_conditions_satisfied[s][static_cast<std::size_t>(i)] =
                    d.win_conditions_satisfied[static_cast<std::size_t>(i)];
    }

    const int bonuses = std::min(k->max_number_of_bonuses, static_cast<int>(d.current_bonus_quantity.size()));
    if (k->save_bonus_selected == save_type::different_saves_for_each_stage) {
        for (int j = 0; j < bonuses; ++j)
            k->bonus_quantity[s][static_cast<std::size_t>(j)] =
                d.current_bonus_quantity[static_cast<std::size_t>(j)];
    } else if (k->save_bonus_selected == save_type::only_one_save_to_keep_among_stages) {
        for (int j = 0; j < bonuses; ++j)
            k->general_bonus[static_cast<std::size_t>(j)] =
                d.current_bonus_quantity[static_cast<std::size_t>(j)];
    }

    if (wild_card_deck* row = d.my_wild_card_deck.get()) {
        if (k->save_wild_cards_selected == save_type::only_one_save_to_keep_among_stages)
            k->general_wild_cards_quantity = row->current_wild_cards;
        // Goes through the keeper's full number of slots and writes -99 for an empty one, so no
        // code from an earlier save stays behind.
        for (int j = 0; j < k->max_number_of_wildcards; ++j) {
            const int code = slot_code(*row, j);
            if (k->save_wild_cards_selected == save_type::different_saves_for_each_stage)
                k->wild_cards[s][static_cast<std::size_t>(j)] = code;
            else if (k->save_wild_cards_selected == save_type::only_one_save_to_keep_among_stages)
                k->general_wild_card[static_cast<std::size_t>(j)] = code;
        }
    }

    // On board 1 a win gives 2 and a plain save gives 1. With one icon per stage the number is
    // written either way and the icon refreshed; with an icon for each board a plain save leaves
    // it untouched.
    const int next = go_to_next_board ? cb + 1 : cb;
    if (!k->create_a_stage_icon_for_each_board) {
        k->current_board_in_this_stage[s] = next;
        if (has(k->stageButton_array, k->current_stage))
            if (stageButton* icon = k->stageButton_array[s].get()) icon->Update_progress(next);
    } else if (go_to_next_board) {
        k->current_board_in_this_stage[s] = next;
    }
}

void keeper_part::keeper_save_at_start() {
    GameMaster* k = keeper();
    if (!k || !k->stage_valid(k->current_stage)) return;
    deck& d = self();
    const auto s = static_cast<std::size_t>(k->current_stage);
    // The flags are cleared before the save. With independent boards Save_in_gamemaster does not
    // copy flags, so the stage is stored with no goal met.
    if (d.win_condition_must_be_reach_selected == win_condition_must_be_reach::independently_in_each_board ||
        d.current_board == d.board_array_length)
        k->win_conditions_satisfied[s].fill(false);
    Save_in_gamemaster(false);
    k->Save_this_stage(k->current_stage);
}

void keeper_part::keeper_show_game_screen() {
    if (GameMaster* k = keeper()) k->Show_this_screen(GameMaster::current_screen::game);
}

namespace {

// A stage board's award is recorded with the board's win in the store, then paid into the
// profile under a mark of its own: a stop between the two pays it at the next start, and a stop
// after the payment finds the mark and pays nothing twice.
constexpr const char* kAwardCountKey = "stage_award_count";
// Number of the award still owed. It is deleted after payment, while kAwardCountKey stays, so that
// a later award gets a new number and a mark of its own.
constexpr const char* kAwardIdKey = "stage_award_id";
constexpr const char* kAwardCoinsKey = "stage_award_pending";

std::string award_mark(int id) { return "award:stage-" + std::to_string(id); }

}  // namespace

// Finishes the one award the store can hold, in a fixed order: pay under the mark, delete the
// keys, drop the mark. It can be called at any time; with no award recorded it just tidies old
// marks.
void settle_stage_award() {
    KeyValueStore& kv = prefs();
    const int id = kv.get_int(kAwardIdKey);
    const std::string mark = award_mark(id);
    std::vector<std::string> stale;
    // With award 3 owed, "award:stage-2" is stale but "award:stage-3" stays, as it may show that
    // the payment was already made. The marks are gathered first so that PaidMarks is not changed
    // while it is being walked.
    for (const auto& m : DataManager::PaidMarks)
        if (m.rfind("award:stage-", 0) == 0 && (id <= 0 || m != mark)) stale.push_back(m);
    for (const auto& m : stale) DataManager::DropPaidMark(m);
    if (id <= 0) return;
    const int coins = std::max(0, kv.get_int(kAwardCoinsKey));
    // already_paid goes on like paid: an earlier run stopped after the payment and before the keys
    // were deleted.
    switch (DataManager::PayOnce(coins, mark)) {
        case DataManager::PayResult::no_room:
            log_warning("stage: an award of " + std::to_string(coins) +
                        " coins stays owed: the balance would pass the maximum");
            return;
        case DataManager::PayResult::not_saved:
            return;  // still recorded in the store: the next start tries again
        case DataManager::PayResult::paid:
        case DataManager::PayResult::already_paid:
            break;
    }
    {
        // The keys must go before the mark. If the mark went first, a stop in between would leave
        // an owed award with no sign of its payment, and the next run would pay it again.
        KeyValueStore::Transaction batch(kv);
        kv.delete_key(kAwardIdKey);
        kv.delete_key(kAwardCoinsKey);
    }
    // A stop just before this line leaves a mark with no award, which the next call removes as
    // stale.
    DataManager::DropPaidMark(mark);
}

// Outside a valid stage the award goes straight into the profile. On a stage board the win and the
// award are stored first and the payment follows.
void keeper_part::keeper_board_won(int award) {
    GameMaster* k = keeper();
    if (!k || !k->stage_valid(k->current_stage)) {
        DataManager::AddGolds(award);
        DataManager::Save();
        return;
    }
    const int stage = k->current_stage;
    // Moves the record in memory to the next board, so that Save_this_stage below stores the new
    // number.
    Save_in_gamemaster(true);
    {
        // The win, the icons and the award go into one transaction, and the braces end it before
        // settle_stage_award reads the award back.
        KeyValueStore::Transaction batch(prefs());
        k->Save_this_stage(stage);
        const int boards = k->boards_in_each_stage[static_cast<std::size_t>(stage)];
        // -1 means that no icon is solved yet. In a stage of 3 boards with one icon per stage,
        // winning board 1 leaves it at -1 and winning board 2 gives the stage's icon, since 2 + 1
        // >= 3. The deck still holds the number of the board just won.
        int icon = -1;
        if (k->create_a_stage_icon_for_each_board)
            icon = k->current_icon;
        else if (self().current_board + 1 >= boards)
            icon = stage;
        if (icon >= 0) {
            k->Stage_solved(icon);
            // The last icon has no successor to unlock.
            if (icon + 1 < k->total) k->Unlock_this_stage_icon(icon + 1);
        }
        if (award > 0) {
            const int id = prefs().get_int(kAwardCountKey) + 1;
            prefs().set_int(kAwardCountKey, id);
            prefs().set_int(kAwardIdKey, id);
            prefs().set_int(kAwardCoinsKey, award);
        }
    }
    if (award > 0) settle_stage_award();
}

// back() gets the first say; the pause screen opens when it reports that it had nowhere to go.
void keeper_part::keeper_escape() {
    GameMaster* k = keeper();
    if (k && !k->back()) self().Pause_button();
}

void keeper_part::keeper_route(frontend::PlaySceneScript::option_next option) {
    using option_next = frontend::PlaySceneScript::option_next;
    GameMaster* k = keeper();
    if (!k || !k->stage_valid(k->current_stage)) return;
    const auto s = static_cast<std::size_t>(k->current_stage);
    const std::string scene = "stage_" + std::to_string(k->current_stage);
    switch (option) {
        // The keeper's number has already moved on with the win: after the third board of three it
        // is 3, and 3 >= 3 leads to the stage screen.
        case option_next::continue_game:
            // After the stage's last board the stage screen; else the next board.
            if (k->current_board_in_this_stage[s] >= k->boards_in_each_stage[s]) {
                k->Show_this_screen(GameMaster::current_screen::stage);
                load_scene("stages");
            } else {
                load_scene(scene);
            }
            break;
        // Load_from_gamemaster takes the board number from this record, so it must be set back
        // before the scene loads again.
        case option_next::retry_game:
            // The same board again, whether it was won (the record moved on) or not.
            k->current_board_in_this_stage[s] = self().current_board;
            load_scene(scene);
            break;
        default:
            k->Show_this_screen(GameMaster::current_screen::stage);
            load_scene("stages");
            break;
    }
}
