// Drawing from the stock: the stock tap, the current-card dispatcher, the draw routine and its
// undo, the useful-card guarantees, the same-rank rule, and the card that travels between the
// stock and the pile.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/card.hpp"
#include "board/deck.hpp"
#include "board/level_script.hpp"
#include "board/play_scene.hpp"
#include "board/stock_container.hpp"
#include "model/draw_logic.hpp"
#include "model/match_logic.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/tween.hpp"
#include "profile/data_manager.hpp"
#include "profile/statistics.hpp"
#include "rules/rule_faces.hpp"
#include "rules/target_deck.hpp"
#include "services/sound_manager.hpp"
#include "tutorial/tutorial_script.hpp"

using namespace pellavo;

namespace {

// The stock-to-pile card's clips. Forward: the travel takes `animation_duration` and the card
// then rests on the pile until the pile face has taken its image (the draw waits 0.1 s before
// the clip and `animation_duration` + 0.1 s after its start). Back: 0.3 s, inside the undo's
// 0.05 + 0.3 s of waits.
constexpr float kForwardRest = 0.15f;
constexpr float kBackSeconds = 0.3f;
constexpr float kAnimZ = -0.3f;  // in front of the stock and the pile

::stock_container* stock_display(deck& d) {
    GameObject* g = d.stock_container.get();
    if (!g) return nullptr;
    if (auto* s = g->get_component<stock_container>()) return s;
    return g->add_component<stock_container>();
}

bool in_stock(const deck& d, int i) { return i >= 0 && i < static_cast<int>(d.deck_cards.size()); }

// The rank a board card will have once the card being drawn lands. Up and down cards drift at
// the end of every draw but the first, whose drift came just before it.
int rank_when_drawn(const deck& d, const card& c) {
    if (!d.game_started) return c.my_rank;
    return rules::rank_after_tick(c.my_rank, static_cast<int>(c.padlock_model_selected));
}

}  // namespace

struct deck_stock_view {
    deck& d;
    int size() const { return static_cast<int>(d.deck_cards.size()); }
    int rank(int i) const { return d.deck_cards[static_cast<std::size_t>(i)]->rank; }
    void set_rank(int i, int r) { d.deck_cards[static_cast<std::size_t>(i)]->rank = r; }
    void swap(int a, int b) { d.SwapDeckCards(a, b); }
};

// ---- Settings and board start ----

void draw_part::apply_draw_settings(const LevelScript& level) {
    if (level.maxUselessCard >= 0)
        give_an_useful_card_not_less_than_n_new_card_from_the_deck = level.maxUselessCard;
    first_card_is_always_useful = level.firstCardAlwaysUsual;
    never_give_same_card_rank_twice_in_a_row = level.neverSameCardRankTwiceInARow;
    allowCheatWhenGiveANewCard = level.allowCheatWhenGiveANewCard;
}

void draw_part::restart_draw_state() { unused_card_count = 0; }

void deck::restart_stock_display() {
    if (auto* s = stock_display(*this)) {
        s->InitStocks(start_deck_card_left);
        s->UpdateSkin(card_back_sprite);
        s->updateStocks(deck_card_left - 1);
        s->AnimatingComeIn(deck_card_left - 1);
    }
    show_deck_card_left();
}

void deck::update_stock_display_skin() {
    if (auto* s = stock_display(*this)) s->UpdateSkin(card_back_sprite);
}

void deck::show_deck_card_left() {
    if (Text* t = deck_card_left_text.get()) t->text = std::to_string(deck_card_left - 1);
}

// ---- The stock tap ----

// A lesson that ends on a marked card holds the stock (its markers pulse); any other lesson
// ends with the tap. True when the tap stops here.
bool deck::stock_held_by_lesson() {
    const TutorialStep step = IsTutorial();
    // The first two lessons end on a marked card and hold the stock until then. With none left
    // to tap (no move at all), the stock is the only way on: it ends the lesson and draws, as
    // under any other lesson.
    if (TutorialScript* script = tutorialScript.get(); script && script->holds_stock()) {
        script->pulse_markers();
        return true;
    }
    if (step != TutorialStep::None) EndTutorial();
    return false;
}

void deck::on_tap() {
    // Nothing is drawn before the first flip: the deal's cards have no covering yet, and the
    // first flip draws from position 0.
    if (!showing_input()) {
        if (DataManager::IsShowDialog() || game_end || bomb_exploded || !game_started) return;
        if (!drives_input() && !player_can_move) return;
        if (stock_held_by_lesson() || input().touch_count > 1) return;
        take({model::Input::stock});
        return;
    }
    Deselect_all_bonus_buttons();

    if (deck_card_left > 1) {
        player_can_move = false;
        lastest_deactivate_board_card = nullptr;
        deck_card_left -= 1;
        show_deck_card_left();
        current_deck_position += 1;
        Ask_new_card(true);
        CheckToShowEndGame();
    } else {
        // The pick's marker goes with it, and the pile shows no card it could still be paired with.
        DeselectCard();
        if (Target_deck* t = target_deck_scrip.get()) t->SelectMe(false);
        current_deck_card = new_card_class();
        selected_card = new_card_class();
        if (SpriteRenderer* pile = target_new_card.get()) pile->set_enabled(false);
        log_debug("no more card, the game end");
    }
}

void deck::Ask_new_card(bool allow_undo, bool kept_by_a_kill) {
    // A draw the player asked for is a move, even one the undo history cannot keep.
    if (allow_undo) profile::Statistics::board_moved(static_cast<int>(main_rule_selected));
    // The first draw of a board is where a winnable deal is chosen (the option is off by default).
    if (!game_started && current_deck_position == 0) make_winnable_deal();
    SoundManager::Instance().PlaySoundNewDeck();
    // Undoing the draw gives back the streak it broke.
    const int streak_before = DataManager::Streak;
    DataManager::Streak = 0;
    DeselectCard();

    if (!in_stock(*this, current_deck_position)) {
        // A board whose stock is shorter than its counter: nothing to flip, but play goes on.
        log_warning("Ask_new_card: no stock card at position " + std::to_string(current_deck_position) +
                    " of " + std::to_string(deck_cards.size()));
        game_started = true;
        if (moves_running == 0 && !goals_window_is_open) player_can_move = true;
        Update_undo_button(false);
        return;
    }

    if (current_deck_position == 0 && first_card_is_always_useful) {
        if (useMinimumAmountOfDecksToFillBoardAndBottomDeck)
            GiveAnUsefulCardForSure_honest();
        else
            GiveAnUsefulCardForSure_cheat();
    }

    New_current_deck_card(deck_cards[static_cast<std::size_t>(current_deck_position)],
                          last_move::ask_new_card_from_deck, false);

    if (kept_by_a_kill) {
        // The pile-kill's record puts this card back into the stock when it is undone.
    } else if (allow_undo && (truth_live || target_deck_cards.size() >= 2)) {
        // Undone, a draw onto an empty pile leaves the pile empty again.
        push_move(last_move::ask_new_card_from_deck, nullptr,
                  truth_live ? streak_before : DataManager::Streak);
        Update_undo_button(true);
    } else {
        // The first flip has nothing before it; without the model, a draw onto an empty pile
        // has no card to go back to either, and older records would rewind the stock past it.
        forget_moves();
    }
}

// ---- Changing the current card ----

void deck::New_current_deck_card(card_record new_current_card, last_move this_card_came_from, bool undo) {
    player_can_move = false;
    previous_card = current_deck_card;
    current_deck_card = new_current_card ? std::move(new_current_card) : new_card_class();

    switch (this_card_came_from) {
        case last_move::ask_new_card_from_deck:
            start_routine(*this, Take_card_from_deck(undo));
            break;
        case last_move::take_card_from_board_and_put_it_into_target_deck:
            start_routine(*this, Take_card_from_board(undo, true));
            break;
        case last_move::take_card_from_wild_deck:
            start_routine(*this, Take_card_from_wild_deck(undo));
            break;
        case last_move::target_deck_kill_card_on_board:
            start_routine(*this, TakeCardFromTargetKillOnBoard());
            break;
        case last_move::damage_padlock:
            start_routine(*this, Take_clone_card_from_padlock(undo));
            break;
        default:
            break;
    }

    // Under chain the selection follows the current card; the routine's first step above still
    // saw the card it covers.
    if (main_rule_selected == main_rule::chain) selected_card = current_deck_card;
}

void deck::NewCurrentDeckCard(last_move this_card_came_from, bool undo) {
    switch (this_card_came_from) {
        case last_move::ask_new_card_from_deck:
            start_routine(*this, Take_card_from_deck(undo));
            break;
        case last_move::take_card_from_board_and_put_it_into_target_deck:
            start_routine(*this, Take_card_from_board(undo, false));
            break;
        case last_move::take_card_from_wild_deck:
            start_routine(*this, Take_card_from_wild_deck(undo));
            break;
        case last_move::damage_padlock:
            start_routine(*this, Take_clone_card_from_padlock(undo));
            break;
        default:
            break;
    }
}

void deck::SetNewCurrentCard(card_record new_current_card) {
    previous_card = current_deck_card;
    current_deck_card = new_current_card ? std::move(new_current_card) : new_card_class();
    if (main_rule_selected == main_rule::chain) selected_card = current_deck_card;
}

// ---- The draw routine ----

Routine deck::Take_card_from_deck(bool undo) {
    move_hold hold(*this);
    if (!undo) {
        // Step A.
        current_target_deck_position += 1;
        if (game_started && in_stock(*this, current_deck_position)) {
            const bool few_moves = NoAvailbleAndMinFaceUp();
            deck_stock_view s{*this};
            rules::decide_draw(s, current_deck_position, previous_card->rank, few_moves, draw_board_view(),
                               draw_rules_now(), board_random(), unused_card_count);
            if (!target_deck_cards.empty()) {
                const std::vector<int> missed = CheckAllAvaibleMoves(*previous_card);
                if (missed.empty()) {
                    unused_card_count += 1;
                } else {
                    SoundManager::Instance().PlaySoundMissCard();
                    if (show_unused_card_when_player_take_a_new_card_from_the_deck)
                        for (int i : missed)
                            if (card* c = GetCardByIndex(i))
                                start_routine(*this, Shake_card(Ref<Transform>(&c->transform())));
                }
            }
        }
        if (in_stock(*this, current_deck_position))
            current_deck_card = CopyCard(*deck_cards[static_cast<std::size_t>(current_deck_position)]);
        Add_new_card_to_target_deck();
        if (SpriteRenderer* a = new_card_anim_sprite.get())
            a->sprite = Assign_the_sprite_of_this_card(*current_deck_card);
        co_await wait_seconds(0.1f);

        // Step B.
        if (auto* s = stock_display(*this)) s->updateStocks(deck_card_left - 1);
        play_stock_card_clip("new_card_anim");
        co_await wait_seconds(animation_duration + 0.1f);

        // Step C: the pile shows, and the combo ends with the draw.
        if (SpriteRenderer* pile = target_new_card.get()) pile->game_object().set_active(true);
        end_of_combo();

        // Step D.
        if (game_started) {
            RunningPadlockCards();
        } else {
            game_started = true;
            warn_if_no_gold_cards();
        }
        show_pile_face();
    } else {
        // Step A.
        if (SpriteRenderer* a = new_card_anim_sprite.get())
            a->sprite = Assign_the_sprite_of_this_card(*previous_card);
        play_stock_card_clip("undo_to_deck_card_anim");
        co_await wait_seconds(0.05f);
        // Step B.
        show_pile_face();
        co_await wait_seconds(0.3f);
        // Step C. With the model the useless-draw count is the record's (undo_part).
        if (!truth_live) unused_card_count -= 1;
        Update_combo_text();
        if (auto* s = stock_display(*this)) s->updateStocks(deck_card_left - 1);
        // Step D.
        UndoRunningPadlockCards();
        show_pile_face();
    }
    // Control comes back as `hold` ends, unless another move still runs.
}

// ---- The useful-card guarantees ----
// The decisions live in model/draw_logic.hpp, shared with the solver; these adapt the stock.

rules::draw_rules deck::draw_rules_now() const {
    rules::draw_rules dr;
    dr.rule = rules::rule_of(*this);
    dr.n = give_an_useful_card_not_less_than_n_new_card_from_the_deck;
    dr.never_same = never_give_same_card_rank_twice_in_a_row;
    dr.cheat_allowed = allowCheatWhenGiveANewCard;
    dr.composed = useMinimumAmountOfDecksToFillBoardAndBottomDeck;
    return dr;
}

std::vector<rules::draw_board_card> deck::draw_board_view() const {
    std::vector<rules::draw_board_card> out;
    out.reserve(cards_on_board.size());
    for (const auto& r : cards_on_board) {
        const card* c = r.get();
        rules::draw_board_card b;
        if (c) {
            b.rank = rank_when_drawn(*this, *c);
            b.eligible = rules::is_rank(c->my_rank) && c->This_card_is_free() && c->face_up;
        }
        out.push_back(b);
    }
    return out;
}

void deck::GiveAnUsefulCardForSure_honest() {
    deck_stock_view s{*this};
    rules::guarantee_honest(s, current_deck_position, draw_board_view(), draw_rules_now(), board_random(),
                            unused_card_count);
}

void deck::SwapDeckCards(int cardA, int cardB) {
    if (!in_stock(*this, cardA) || !in_stock(*this, cardB)) return;
    card_record a = CopyCard(*deck_cards[static_cast<std::size_t>(cardA)]);
    card_record b = CopyCard(*deck_cards[static_cast<std::size_t>(cardB)]);
    deck_cards[static_cast<std::size_t>(cardA)] = std::move(b);
    deck_cards[static_cast<std::size_t>(cardB)] = std::move(a);
}

void deck::GiveAnUsefulCardForSure_cheat() {
    deck_stock_view s{*this};
    rules::guarantee_cheat(s, current_deck_position, draw_board_view(), draw_rules_now(), board_random(),
                           unused_card_count);
}

card_record deck::CopyCard(const card_class& copyThis) const {
    auto r = new_card_class(copyThis.suit, copyThis.rank);
    r->card_type_selected = copyThis.card_type_selected;
    r->collectable_bonus_selected = copyThis.collectable_bonus_selected;
    r->joker_type_selected = copyThis.joker_type_selected;
    r->board_card = copyThis.board_card;
    return r;
}

// ---- The card between the stock and the pile ----

void deck::play_stock_card_clip(const char* clip) {
    SpriteRenderer* face = new_card_anim_sprite.get();
    if (!face) return;
    GameObject& card_obj = face->game_object();
    Transform& t = card_obj.transform();
    kill_tweens(card_obj);
    if (GameObject* root = new_card_anim.get()) root->set_active(true);
    card_obj.set_active(true);

    const bool forward = std::string(clip) == "new_card_anim";
    const Vec3 stock_at = transform().position() + Vec3{0, 0, kAnimZ};
    const Vec3 pile_at =
        (target_new_card ? target_new_card->transform().position() : stock_at) + Vec3{0, 0, kAnimZ};
    const Vec3 from = forward ? stock_at : pile_at;
    const Vec3 to = forward ? pile_at : stock_at;
    // 180 degrees about y shows the back, 0 the face.
    const float turn_from = forward ? 180.0f : 0.0f;
    const float turn_to = forward ? 0.0f : 180.0f;
    const float travel = forward ? animation_duration : kBackSeconds;

    Ref<Transform> ref(&t);
    auto apply = [ref, from, to, turn_from, turn_to](float k) {
        if (Transform* x = ref.get()) {
            x->set_position(lerp(from, to, k));
            x->set_rotation(Quat::euler(0, turn_from + (turn_to - turn_from) * k, 0));
        }
    };
    apply(0);
    auto seq = tween::sequence();
    seq->append(tween::value(0.0f, 1.0f, travel, apply)->set_ease(Ease::InOutSine).shared_from_this());
    if (forward) seq->append_interval(kForwardRest);
    Ref<GameObject> obj(&card_obj);
    seq->on_complete([obj] {
        if (GameObject* g = obj.get()) g->set_active(false);
    });
    seq->set_target(&card_obj);
}
