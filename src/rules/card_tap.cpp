// A tap on a board card under the three main rules, and what happens to a card that leaves the
// board: the play onto the pile, the pairing selection and comparison, refusals, the spin-out,
// the score it pays and the feedback it leaves behind.
#include <algorithm>
#include <string>

#include "board/card.hpp"
#include "board/card_spin.hpp"
#include "board/deck.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/time.hpp"
#include "platform/tween.hpp"
#include "profile/constants.hpp"
#include "profile/data_manager.hpp"
#include "profile/tutorial_step.hpp"
#include "rules/rule_faces.hpp"
#include "rules/target_deck.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace {

// Limits the coins, not the points: a score of 45 throws 30 coins while the label and the total
// still get 45.
constexpr int kMaxCoins = 30;
// The floating "+N" and its coins draw over a card still flying to the pile (flights draw at 10).
constexpr int kFloatingOrder = 40;

bool pairing(const deck& d) { return rules::is_pairing(rules::rule_of(d)); }

}  // namespace

void card::on_tap() {
    deck* d = deck::this_deck;
    if (!d) return;
    if (!d->showing_input()) {
        // The player's tap: it goes to the board's model, which the scene then shows. Before the
        // first flip no card has its covering yet, so every card would count as free.
        if (DataManager::IsShowDialog() || !d->game_started) return;
        if (!d->drives_input() && leaving) return;
        const TutorialStep step = d->IsTutorial();
        if (step == TutorialStep::HowToPlay || step == TutorialStep::HowToWin) {
            if (isTutorialHighlight) {
                isTutorialHighlight = false;
                d->EndTutorial();
            }
        } else if (step != TutorialStep::None) {
            d->EndTutorial();
        }
        if (d->game_end || d->bomb_exploded || input().touch_count > 1) return;
        d->take({model::Input::card, d->index_of(*this)});
        return;
    }
    // The scene shows a tap the model took. A card whose spin-out has begun is already on its
    // way off the board.
    if (leaving) return;
    // An armed booster takes the tap, covered card or not.
    if (d->current_bonus_selected != bonus_type::none) {
        d->Use_armed_bonus_on(*this);
        return;
    }
    if (!This_card_is_free()) {
        Blocked_card();
        return;
    }

    // Knife and snake come before any obstacle.
    if (card_type_selected == card_type::KnifeCard) {
        const int snake = d->FoundSnakeCard();
        if (snake >= 0)
            KillTheSnakeCard(snake);
        else
            Wrong_card();
        return;
    }
    if (card_type_selected == card_type::SnakeCard) {
        Wrong_card();
        return;
    }

    const rules::face self = rules::face_of(*this);
    const rules::face sel = rules::face_of(*d->selected_card);
    const int rule = rules::rule_of(*d);

    if (current_padlock_hp > 0) {
        switch (padlock_model_selected) {
            case padlock_model::web:
                switch (rules::web_card_action(rule, self, sel)) {
                    case rules::web_action::nothing:
                        break;
                    case rules::web_action::pile_kill:
                        CallTargetDeckToKillMe();
                        break;
                    case rules::web_action::refuse:
                        Wrong_card();
                        break;
                    case rules::web_action::damage:
                        // Under the pairing rules the joker's hit is a move of its own; without a
                        // record, undoing the moves before it would leave the web short a point.
                        if (rules::is_pairing(rule)) d->push_padlock_hit_move(*this, DataManager::Streak);
                        Damage_padlock(false);
                        break;
                    case rules::web_action::compare:
                        if (CheckIfCompareThisCard()) CompareCards();
                        break;
                }
                return;
            case padlock_model::bomb:
                break;  // plays like an open card while its counter runs
            default:
                return;
        }
    }

    if (card_type_selected == card_type::WildCard) {
        This_is_the_new_current_deck_card();
        return;
    }
    if (card_type_selected == card_type::SuitOnlyCard) {
        if (sel.type == rules::kWildCard || sel.suit == my_suit)
            This_is_the_new_current_deck_card();
        else
            Wrong_card();
        return;
    }

    switch (rules::open_card_action(rule, self, sel)) {
        case rules::tap_action::play:
            This_is_the_new_current_deck_card();
            break;
        case rules::tap_action::refuse:
            Wrong_card();
            break;
        case rules::tap_action::compare:
            if (CheckIfCompareThisCard()) CompareCards();
            break;
        case rules::tap_action::match:
            d->DestroyThisMatch(d->selected_card, my);
            break;
        case rules::tap_action::select_then_match:
            if (CheckIfCompareThisCard()) d->DestroyThisMatch(d->selected_card, my);
            break;
        case rules::tap_action::select_then_refuse:
            if (CheckIfCompareThisCard()) Wrong_card();
            break;
    }
}

// Returns true when this card is the second, different pick and the caller should go on. In the
// other cases the tap has already been dealt with here: a king removed or refused, a first pick
// made, or a pick taken back.
bool card::CheckIfCompareThisCard() {
    deck* d = deck::this_deck;
    if (!d) return false;
    // Under this rule a king makes 13 by itself, so it leaves without a partner. A locked one is
    // refused.
    if (d->main_rule_selected == deck::main_rule::sum13 && my_rank == rules::kKing) {
        if (current_padlock_hp >= 1) {
            Wrong_card();
            return false;
        }
        // An earlier pick is dropped first, since the king does not pair with it.
        d->DeselectCard();
        DestroyMe(true);
        d->previous_match_card_A = my;
        // An empty card fills the second place, because this match had one card.
        d->previous_match_card_B = new_card_class();
        // The streak is stored as it was before this card: the spin-out takes at least one frame
        // and raises it at its end.
        d->push_move(deck::last_move::sum13_destroy_K_on_board, this, DataManager::Streak);
        d->Update_undo_button(true);
        return false;
    }
    if (d->selected_card->is_empty()) {
        log_debug("click me as first selection");
        d->SelectCard(my, Ref<Transform>(&transform()));
        return false;
    }
    log_debug("click me as second selection");
    if (d->selected_card->board_card.get() == this) {
        log_debug("deselect");
        d->DeselectCard();
        return false;
    }
    return true;
}

void card::CompareCards() {
    deck* d = deck::this_deck;
    if (!d) return;
    const int sel_rank = d->selected_card->rank;
    switch (d->main_rule_selected) {
        case deck::main_rule::sum13: {
            const int t = sel_rank + my_rank;
            // Ranks count from 0, so each card adds one more than its rank: a five (4) and an
            // eight (7) give t = 11 and are logged as 13.
            log_debug("sum: " + std::to_string(t + 2));
            if (rules::ranks_pair(rules::kSum13, sel_rank, my_rank))
                d->DestroyThisMatch(d->selected_card, my);
            else
                Wrong_card();
            break;
        }
        case deck::main_rule::matchSameRank:
            if (rules::ranks_pair(rules::kMatchSameRank, sel_rank, my_rank))
                d->DestroyThisMatch(d->selected_card, my);
            else
                Wrong_card();
            break;
        default:
            break;
    }
}

void card::This_is_the_new_current_deck_card() {
    deck* d = deck::this_deck;
    if (!d) return;
    d->player_can_move = false;
    DataManager::StopCardMoving = false;
    d->undo_previous_score = 0;
    d->previous_bonus_selected = bonus_type::none;

    if (SpriteRenderer* g = d->ghost_card_SpriteRenderer.get(); g && my_face) g->sprite = my_face->sprite;
    game_object().set_active(false);

    d->push_move(deck::last_move::take_card_from_board_and_put_it_into_target_deck, this,
                 DataManager::Streak);

    Ref<Transform> from = flight_origin();
    Ref<Transform> pile =
        d->target_new_card ? Ref<Transform>(&d->target_new_card->transform()) : Ref<Transform>();
    // Flights run on the board controller: this card's own routines stop with it.
    if (d->enhanced_animation) {
        start_routine(*d, d->Move_to_enhanced(
                              from, pile, my,
                              deck::last_move::take_card_from_board_and_put_it_into_target_deck, false));
    } else {
        start_routine(*d, d->Move_to(from, pile, false));
        d->New_current_deck_card(my, deck::last_move::take_card_from_board_and_put_it_into_target_deck,
                                 false);
    }
    d->Update_undo_button(true);
    Card_removed(true);
}

void card::Wrong_card() {
    SoundManager::Instance().PlaySoundWrongCard();
    log_debug("wrong card rank");
    deck* d = deck::this_deck;
    if (!d) return;
    start_routine(*d, d->Shake_card(Ref<Transform>(&transform())));
    // Under the pairing rules a refusal also drops the pick, so the next tap starts a new pair.
    if (pairing(*d)) d->DeselectCard();
}

void card::Blocked_card() {
    log_debug("this card have something over it");
    // A covered card that shows its face looks playable: say no as to a wrong card, and keep
    // the pick (nothing was compared).
    if (!face_up) return;
    SoundManager::Instance().PlaySoundWrongCard();
    if (deck* d = deck::this_deck) start_routine(*d, d->Shake_card(Ref<Transform>(&transform())));
}

// The flag is set before the routine starts, so further calls and taps are ignored during the
// spin. Without a deck nothing starts and the card stays as it is.
void card::DestroyMe(bool updateScore) {
    if (leaving) return;  // one spin-out per card
    // Runs on the board controller: the card deactivates itself at the end of it.
    if (deck* d = deck::this_deck) {
        leaving = true;
        start_routine(*d, Destroy_this_card(updateScore));
    }
}

Routine card::Destroy_this_card(bool updateScore) {
    deck* d = deck::this_deck;
    if (!d) co_return;
    Ref<deck> owner(d);
    Ref<card> self(this);
    deck::move_hold hold(*d);
    SoundManager::Instance().PlaySoundKnifeKillSnake();
    co_await board::spin(Ref<Transform>(&transform()), board::spin_way::out);
    card* c = self.get();
    deck* dk = owner.get();
    if (!c || !dk) co_return;
    c->game_object().set_active(false);
    c->leaving = false;  // inactive now, which keeps it out of play; an undo may bring it back
    if (rules::royal_rank(c->my_rank)) dk->Damage_all_free_royal_padlocks();
    dk->current_total_card_on_board -= 1;
    c->Card_removed(updateScore);
    dk->Check_how_many_card_remain_on_board();
}

// Without updateScore the card pays nothing and the streak stays as it was, since it is
// MyScoreValue that raises it.
void card::Card_removed(bool updateScore) {
    deck* d = deck::this_deck;
    if (!d) return;
    if (updateScore) {
        const int score = MyScoreValue();
        if (score > 0) AnimateAddNewScore(score);
    }
    if (d->current_total_card_on_board > 0) start_routine(*d, d->Refresh_card_rotation());
}

// Not a plain getter: each call raises the streak by one step, so call it once for each card that
// pays. The value is taken after the increase.
int card::MyScoreValue() {
    DataManager::IncreaseStreak();
    return rules::streak_value(DataManager::Streak);
}

// Shows the gain and also books it, at the end. A missing coin or label template skips that
// picture but not the points.
void card::AnimateAddNewScore(int score) {
    deck* d = deck::this_deck;
    if (!d) return;
    SoundManager::Instance().PlaySoundCombo();
    const Vec3 at = transform().position();

    if (GameObject* tpl = d->ghost_gold.get()) {
        const int coins = std::min(score, kMaxCoins);
        for (int i = 0; i < coins; ++i) {
            // Coins hang under the deck's parent and not under this card, which may already be
            // inactive and would hide them.
            GameObject* coin = GameObject::instantiate(*tpl, d->transform().parent());
            coin->set_name("ghost_gold");
            coin->transform().set_position(at);
            SpriteRenderer* sr = coin->get_component<SpriteRenderer>();
            // One below the label's 40, so the number stays readable over the coins, and still
            // above the flights.
            if (sr) sr->sorting_order = kFloatingOrder - 1;
            coin->set_active(true);
            const Vec3 end =
                at + Vec3{cosmetic_random().range(-0.6f, 0.6f), cosmetic_random().range(-0.6f, 0.6f), 0};
            auto seq = tween::sequence();
            seq->append(tween::jump(coin->transform(), end, 1.0f, 1, 1.0f));
            // The fade starts at half a second and lasts another half, so it ends together with
            // the one-second jump.
            if (sr) seq->insert(0.5f, tween::fade(*sr, 0.0f, 0.5f));
            // The callback keeps a reference and not the raw pointer, because the coin may be gone
            // before the sequence completes.
            Ref<GameObject> ref(coin);
            seq->on_complete([ref] {
                if (GameObject* g = ref.get()) {
                    g->set_active(false);
                    GameObject::destroy(g);
                }
            });
            seq->set_target(coin);
        }
    }

    if (GameObject* tpl = d->addScoreText.get()) {
        GameObject* label = GameObject::instantiate(*tpl, transform().parent());
        label->set_name("addScoreText");
        label->transform().set_position(at);
        label->set_active(true);
        auto seq = tween::sequence();
        // Rises by one unit over two seconds from where the card was. The text has faded by 1.5
        // seconds, and the label is destroyed when the rise ends.
        seq->append(tween::move(label->transform(), Vec3{0, 1, 0}, 2.0f)->set_relative().shared_from_this());
        if (Text* text = label->get_component<Text>()) {
            text->sorting_order = kFloatingOrder;
            text->text = "+" + std::to_string(score);
            seq->insert(0.5f, tween::fade(*text, 0.0f, 1.0f));
        }
        if (label->transform().child_count() > 0)
            if (auto* child_sprite =
                    label->transform().child(0)->game_object().get_component<SpriteRenderer>()) {
                child_sprite->sorting_order = kFloatingOrder;
                seq->insert(0.0f, tween::fade(*child_sprite, 0.0f, 1.0f));
            }
        Ref<GameObject> ref(label);
        seq->on_complete([ref] {
            if (GameObject* g = ref.get()) {
                g->set_active(false);
                GameObject::destroy(g);
            }
        });
        seq->set_target(label);
    }

    // The points are added right away and do not wait for the coins or the label.
    d->CalculateNewScore(score);
}
