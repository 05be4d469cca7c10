// The undo history and taking the newest move back: the fee, the button's refresh, and the
// replay of each kind of move backwards through the reverse routine of the feature that owns it.
#include "rules/undo_part.hpp"

#include <algorithm>

#include "board/deck.hpp"
#include "platform/log.hpp"
#include "platform/routine.hpp"
#include "platform/tween.hpp"
#include "profile/data_manager.hpp"
#include "profile/number_format.hpp"
#include "profile/statistics.hpp"
#include "profile/tutorial_step.hpp"
#include "rules/target_deck.hpp"
#include "services/analytics_events.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;
using board::last_move;

namespace {

// Index of the undo step in the profile's tutorial flags.
constexpr std::size_t kUndoTutorialFlag = static_cast<std::size_t>(TutorialStep::Undo);

Ref<Transform> pile_transform(deck& d) {
    return d.target_new_card ? Ref<Transform>(&d.target_new_card->transform()) : Ref<Transform>();
}

// The pile entry the undone card lay on, or the empty record when it was the only one.
card_record entry_below_top(const deck& d) {
    const auto& pile = d.target_deck_cards;
    return pile.size() >= 2 ? pile[pile.size() - 2] : new_card_class();
}

void pop_pile(deck& d) {
    if (!d.target_deck_cards.empty()) d.target_deck_cards.pop_back();
    // A wild card played onto an empty pile leaves nothing to show when it goes back.
    if (d.target_deck_cards.empty())
        if (SpriteRenderer* face = d.target_new_card.get()) face->set_enabled(false);
}

}  // namespace

void undo_part::create_undo_state() {
    start_undo_charges = undo_charges;
    make_undo_button();
}

void undo_part::restart_undo(bool after_reset) {
    last_Moves.clear();
    undo_previous_streak = 0;
    if (restore_undo_charges_when_go_to_next_board || (after_reset && restore_undo_charges_when_retry)) {
        undo_charges = start_undo_charges;
        if (Text* t = undo_count_text.get()) t->text = std::to_string(undo_charges);
    }
}

void undo_part::push_move(last_move kind, card* last_card, int streak, card_record deck_card, card* snake) {
    const deck& d = self();
    profile::Statistics::board_moved(static_cast<int>(d.main_rule_selected));
    Track_Move move(kind, last_card, 0, streak, std::move(deck_card), snake);
    move.combo_count_before = d.combo_count;
    move.combo_sum_before = d.total_combo_sum;
    move.combo_sum_bonus_before = d.combo_sum_bonus_obtained;
    if (d.showing_input() && d.truth_live) {
        move.stream_before = d.stream_before_input();
        move.has_stream = true;
        move.stock_before = d.stock_before_input();
        move.unused_before = d.unused_before_input();
    }
    last_Moves.push_back(std::move(move));
}

void undo_part::push_pair_move(const card_record& cardA, const card_record& cardB, int streak) {
    push_move(last_move::cards_matched, nullptr, streak);
    const deck& d = self();
    Track_Move& move = last_Moves.back();
    // The same test the removal makes: the current card goes off the pile even when its record
    // still names the board card it came from.
    for (const card_record& rec : {cardA, cardB}) {
        if (!rec) continue;
        card* bc = rec == d.current_deck_card ? nullptr : rec->board_card.get();
        if (bc)
            (bc->current_padlock_hp != 0 ? move.hit_cards : move.removed_cards).emplace_back(bc);
        else if (!d.target_deck_cards.empty())
            move.removed_pile_card = true;
    }
}

void undo_part::push_padlock_hit_move(card& hit, int streak) {
    push_move(last_move::cards_matched, nullptr, streak);
    last_Moves.back().hit_cards.emplace_back(&hit);
    Update_undo_button(true);
}

void undo_part::forget_moves() {
    last_Moves.clear();
    Update_undo_button(false);
}

std::string undo_part::undo_price_label(int fee) { return fee <= 0 ? "Free" : profile::format_n0(fee); }

void undo_part::slide_undo_box(float y) {
    RectTransform* box = undoBox.get();
    if (!box) return;
    kill_tweens(box->game_object());
    tween::move_anchored(*box, {box->anchored_position.x, y}, kSlideSeconds)->set_target(&box->game_object());
}

void undo_part::Update_undo_button(bool can_undo) {
    // The first level has no undo.
    if (DataManager::Data.CurrentLevel < 2) return;
    deck& d = self();
    Button* button = undo_button.get();
    const bool offered = can_undo && !last_Moves.empty();
    if (button && offered && !button->interactable) {
        button->interactable = true;
        slide_undo_box(kShownY);
        if (!DataManager::Data.Tutorials[kUndoTutorialFlag]) {
            const float x = undoBox ? undoBox->anchored_position.x : 0.0f;
            d.TriggerUndo({x, kShownY});
        }
    } else if (button && !offered && button->interactable) {
        button->interactable = false;
        slide_undo_box(kHiddenY);
        if (d.IsTutorial() == TutorialStep::Undo) d.EndTutorial();
    }
    if (Text* t = undo_count_text.get()) {
        t->text = undo_price_label(DataManager::UndoFee);
        t->game_object().set_active(true);
        if (Transform* coin = t->transform().find("coin"))
            coin->game_object().set_active(DataManager::UndoFee > 0);
    }
}

void undo_part::Undo_last_move() {
    deck& d = self();
    if (!d.showing_input()) {
        if (d.game_end || d.bomb_exploded || DataManager::IsShowDialog()) return;
        if (!d.drives_input() && !d.player_can_move) return;
        if (d.truth_live ? d.truth.history.empty() : last_Moves.empty()) return;
        // The fee and the coins the move paid both leave the balance, which never goes below zero.
        const long long taken_back = d.truth_live
                                         ? std::max(0, d.truth.board.coins - d.truth.history.back().coins)
                                         : std::max(0, last_Moves.back().LastScore);
        if (DataManager::Data.Golds < DataManager::UndoFee + taken_back) {
            AnalyticsEvents::TrackEventNotEnoughCoins("scene_menu", "Undo");
            d.showNotEnoughDialog();
            return;
        }
        d.take({model::Input::undo});
        return;
    }
    if (last_Moves.empty()) return;

    d.UpdateCoins(-DataManager::UndoFee);
    DataManager::CalculateUndoFee();
    d.Deselect_all_bonus_buttons();
    d.hide_end_game_offers();
    undo_charges -= 1;
    // A pick left on the board would outlive the marker: the flight back uses the same image.
    d.DeselectCard();
    // A marked pile goes unmarked too: the board goes back to how it was before the move.
    if (Target_deck* pile = d.target_deck_scrip.get(); pile && d.truth_live) pile->SelectMe(false);

    SoundManager::Instance().PlaySoundUndo();
    const Track_Move move = last_Moves.back();
    card* last_card = move.LastCard.get();
    if (last_card) {
        d.lastest_deactivate_board_card = Ref<GameObject>(&last_card->game_object());
        if (SpriteRenderer* g = d.ghost_card_SpriteRenderer.get(); g && last_card->my_face)
            g->sprite = last_card->my_face->sprite;
        undo_previous_score = move.LastScore;
        undo_previous_streak = move.LastStreak;
    }
    last_Moves.pop_back();
    Update_undo_button(true);
    if (move.has_stream) {
        pellavo::board_random() = move.stream_before;
        d.set_unused_card_count(move.unused_before);
        if (move.stock_before.size() == d.deck_cards.size())
            for (std::size_t i = 0; i < d.deck_cards.size(); ++i) {
                d.deck_cards[i] = move.stock_before[i].first;
                if (d.deck_cards[i]) d.deck_cards[i]->rank = move.stock_before[i].second;
            }
    }

    switch (move.LastMove) {
        case last_move::ask_new_card_from_deck: {
            log_debug("UNDO: last_move.ask_new_card_from_deck");
            // The count the combo had before this draw; the controller's previous count only
            // remembers the latest draw, which is wrong after two draws in a row.
            d.combo_count = move.combo_count_before;
            DataManager::Streak = move.LastStreak;
            d.deck_card_left += 1;
            d.show_deck_card_left();
            d.current_deck_position -= 1;
            pop_pile(d);
            d.New_current_deck_card(
                d.target_deck_cards.empty() ? new_card_class() : d.target_deck_cards.back(),
                last_move::ask_new_card_from_deck, true);
            if (auto* own = d.game_object().get_component<SpriteRenderer>(); own && !own->enabled())
                own->set_enabled(true);
            break;
        }
        case last_move::take_card_from_board_and_put_it_into_target_deck: {
            log_debug("UNDO: last_move.take_card_from_board_and_put_it_into_target_deck");
            d.current_total_card_on_board += 1;
            if (last_card)
                start_routine(d, d.Move_to(pile_transform(d), Ref<Transform>(&last_card->transform()), true));
            d.New_current_deck_card(entry_below_top(d), move.LastMove, true);
            pop_pile(d);
            if (!d.combo_sum_bonus_obtained) {
                d.total_combo_sum = std::max(d.total_combo_sum - 2, 0);
            } else if (d.total_combo_sum >= 2) {
                d.total_combo_sum -= 1;
            } else {
                d.combo_sum_bonus_obtained = false;
                d.current_score -= d.give_this_score_bonus_when_reach_the_combo_sum;
                d.total_combo_sum = std::max(d.combo_sum_target_to_trigger_the_score_bonus - 1, 0);
            }
            break;
        }
        case last_move::take_card_from_wild_deck:
            log_debug("UNDO: last_move.take_card_from_wild_deck");
            if (d.target_deck_cards.size() > 1) {
                d.New_current_deck_card(entry_below_top(d), move.LastMove, true);
            } else {
                // The wild card was the pile's only card: the pile is empty again.
                d.New_current_deck_card(new_card_class(), move.LastMove, true);
            }
            pop_pile(d);
            break;
        case last_move::target_deck_kill_card_on_board:
            if (last_card) d.UndoTargetDeckKillCardOnBoard(*last_card, move.LastDeckCard);
            break;
        case last_move::knife_card_kill_snake_card:
            if (card* snake = move.SnakeCard.get(); last_card && snake)
                d.UndoKnifeCardKillSnakeCard(*last_card, *snake);
            break;
        case last_move::damage_padlock:
            log_debug("UNDO: last_move.damage_padlock");
            d.current_target_deck_position -= 1;
            if (last_card)
                start_routine(d, d.Move_to(pile_transform(d), Ref<Transform>(&last_card->transform()), true));
            d.New_current_deck_card(entry_below_top(d), move.LastMove, true);
            pop_pile(d);
            break;
        case last_move::use_bonus:
            d.Undo_use_bonus();
            break;
        case last_move::sum13_destroy_K_on_board:
        case last_move::cards_matched:
            undo_pair(move);
            break;
        default:
            break;
    }
    // Board cards wait for what the undo brings back to land (motion_part::end_move).
    undo_landing = d.moves_running > 0;
}

// A lone King or a pair comes back: the fee bought the move back, so the board, the pile, the
// coins, the streak and the combo go back to how they were before it.
void undo_part::undo_pair(const Track_Move& move) {
    deck& d = self();
    log_debug(move.LastMove == last_move::cards_matched ? "UNDO: last_move.cards_matched"
                                                        : "UNDO: last_move.sum13_destroy_K_on_board");
    std::vector<Ref<card>> removed = move.removed_cards;
    if (move.LastMove == last_move::sum13_destroy_K_on_board) removed = {move.LastCard};
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        card* c = it->get();
        if (!c || c->game_object().active_self()) continue;
        Transform& t = c->transform();
        // The spin-out turned it about its face and shrank it to nothing.
        t.set_local_scale(Vec3::one());
        t.set_local_rotation(c->current_my_rotation_up);
        if (c->padlock_model_selected == card::padlock_model::bomb) c->ResetCardBomb();
        c->game_object().set_active(true);
        d.current_total_card_on_board += 1;
    }
    for (const Ref<card>& hit : move.hit_cards)
        if (card* c = hit.get()) c->undo_pairing_padlock_hit();
    if (move.removed_pile_card)
        if (Target_deck* pile = d.target_deck_scrip.get()) start_routine(*pile, pile->Restore_latest_card());

    d.UpdateCoins(-move.LastScore);
    DataManager::Streak = move.LastStreak;
    d.previous_combo_count = d.combo_count;
    d.combo_count = move.combo_count_before;
    d.total_combo_sum = move.combo_sum_before;
    if (d.combo_sum_bonus_obtained && !move.combo_sum_bonus_before) {
        d.current_score -= d.give_this_score_bonus_when_reach_the_combo_sum;
        d.combo_sum_bonus_obtained = false;
    }
    d.Update_combo_text();
    // The cards the pair uncovered turn back over.
    start_routine(d, d.Refresh_card_rotation());
}

void undo_part::set_newest_move_score(int score) {
    if (!last_Moves.empty()) last_Moves.back().LastScore = score;
}

void undo_part::clear_undo_history() { forget_moves(); }
