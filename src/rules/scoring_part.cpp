// Scoring and combos: coin updates with the counter animation, move and pair scores, the suit
// and colour classification, the combo text and sum, the end of a combo at a draw, and taking
// a move's coins back.
#include "rules/scoring_part.hpp"

#include <algorithm>
#include <climits>
#include <string>

#include "board/board_template.hpp"
#include "board/deck.hpp"
#include "platform/log.hpp"
#include "platform/tween.hpp"
#include "profile/data_manager.hpp"
#include "profile/number_format.hpp"
#include "profile/statistics.hpp"

using namespace pellavo;

namespace {

// The counter's pulse and count.
constexpr float kPulseScale = 1.2f;
constexpr float kPulseSeconds = 0.2f;
// With the pulse up and back, one counter update takes 0.2 + 1.0 + 0.2 = 1.4 seconds.
constexpr float kCountSeconds = 1.0f;

// Balances and scores stop at the ends of int rather than wrap around.
int saturating_add(int a, int b) {
    // Widened before adding, since an int sum past the limit is undefined. INT_MAX + 5 comes out
    // as INT_MAX.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// Suits 2 and 3 are the red ones. A normal joker passes both this test and black_capable, while a
// red or black joker adds only its own colour to that of its suit.
bool red_capable(const card_class& c) {
    return c.suit == 2 || c.suit == 3 || c.joker_type_selected == card_class::joker_type::normal ||
           c.joker_type_selected == card_class::joker_type::red;
}

bool black_capable(const card_class& c) {
    return c.suit == 0 || c.suit == 1 || c.joker_type_selected == card_class::joker_type::normal ||
           c.joker_type_selected == card_class::joker_type::black;
}

}  // namespace

// ---- Coins ----

void scoring_part::UpdateCoins(int coins) {
    // Nothing to pay means no save and no animation.
    if (coins == 0) return;
    const int before = DataManager::Data.Golds;
    DataManager::Data.Golds = saturating_add(DataManager::Data.Golds, coins);
    // Saved before the counter starts to move, so the stored balance does not depend on the
    // animation finishing.
    DataManager::Save();
    show_credit(before);
}

// Call it after the balance has changed, with the value from before; the new value is read here.
void scoring_part::show_credit(int before) {
    const int after = DataManager::Data.Golds;
    if (after == before) return;
    // The score follows the real change and not the amount asked for. If the balance had room for
    // only 3 of 10 coins, the score rises by 3. This happens even when there is no counter text.
    current_score = saturating_add(current_score, after - before);

    Text* text = score_text.get();
    if (!text) return;
    GameObject& obj = text->game_object();
    // The count outlives this call, so it holds a Ref and skips a text that has gone in the
    // meantime.
    Ref<Text> ref(text);
    auto seq = tween::sequence();
    seq->append(tween::scale(obj.transform(), kPulseScale, kPulseSeconds));
    // Display only: going from 100 to 130, the balance is already 130 while the text still counts
    // up.
    seq->append(tween::int_value(before, after, kCountSeconds,
                                 [ref](int v) {
                                     if (Text* t = ref.get()) t->text = profile::format_n0(v);
                                 })
                    ->set_ease(Ease::Linear)
                    .shared_from_this());
    seq->append(tween::scale(obj.transform(), 1.0f, kPulseSeconds));
    // Ties the sequence to the counter's object, through which restart_score stops it.
    seq->set_target(&obj);
}

// Pays a move's score and notes it on the newest undo record, so that record must already be
// pushed, as DestroyThisMatch does. Amounts that undo should not return, such as the five-card
// fee, go straight to UpdateCoins.
void scoring_part::CalculateNewScore(int add_to_score) {
    profile::Statistics::board_coins(add_to_score);
    UpdateCoins(add_to_score);
    self().set_newest_move_score(add_to_score);
}

void scoring_part::Update_score(int add_to_score) { CalculateNewScore(add_to_score); }

// Takes back a move's payment by paying its negative: a move worth 30 sends -30 to the statistics
// and to the coins, and UpdateCoins lowers the board score with them. The streak is set back to
// its recorded value, not counted down. Combo counters are not touched here.
void scoring_part::Undo_score() {
    log_debug("Undo_score()");
    profile::Statistics::board_coins(-self().undo_previous_score);
    UpdateCoins(-self().undo_previous_score);
    DataManager::Streak = self().undo_previous_streak;
}

// ---- Pairs ----

void scoring_part::Update_score_match(const card_class& cardA, const card_class& cardB) {
    // A board card is worth its place in the streak (and raises it); the pile's card a fixed value.
    auto value_of = [this](const card_class& c) {
        if (card* bc = c.board_card.get()) return bc->MyScoreValue();
        return target_deck_card_score;
    };
    // Two separate statements fix the order. MyScoreValue raises the streak, so of two board cards
    // the first is paid at the current place and the second at the next.
    const int a = value_of(cardA);
    const int b = value_of(cardB);

    previous_combo_count = combo_count;
    combo_count += 1;
    Update_combo_text();
    // The combo was raised above, so this pair already counts towards the length.
    self().Check_win_condition(win_condition::reach_this_combo_length, static_cast<float>(combo_count),
                               static_cast<float>(self().reach_this_combo_length_target));
    classify_pair(cardA, cardB);
    UpdateComboSum();
    CalculateNewScore(saturating_add(a, b));
}

// Compares this pair with the one before it and then remembers its kind. The first pair of suit 2
// only sets previous_match_combo; a second raises both counters by 1. A pair of suits 2 and 3
// after that raises the colour counter alone.
void scoring_part::classify_pair(const card_class& a, const card_class& b) {
    const match_combo prev = previous_match_combo;
    if (a.suit == b.suit) {
        // Relies on match_combo giving the single suits the same numbers as card_class::suit; the
        // cast further down does too.
        if (static_cast<int>(prev) == a.suit) {
            log_debug("same suit match");
            log_debug("same suit match combo!");
            log_debug("same color match combo!");
            same_suit_combo += 1;
            same_color_combo += 1;
        } else {
            // A different suit from last time raises nothing, but it does not reset the counters
            // either.
            log_debug("same suit match");
        }
        previous_match_combo = static_cast<match_combo>(a.suit);
    } else if (red_capable(a) && red_capable(b)) {
        // Red is tested before black, so two normal jokers of different suits count as a red
        // match.
        log_debug("red match");
        if (prev == match_combo::diamonds || prev == match_combo::hearts || prev == match_combo::red) {
            log_debug("same color match combo!");
            same_color_combo += 1;
        }
        previous_match_combo = match_combo::red;
    } else if (!black_capable(a) || !black_capable(b)) {
        // Neither colour fits both cards, such as suit 2 with suit 0. This is the only outcome
        // here that breaks the suit and colour runs.
        log_debug("no suit or color match");
        same_suit_combo = 0;
        same_color_combo = 0;
        previous_match_combo = match_combo::none;
    } else {
        // Reached by elimination: the suits differ, the pair is not red, and both cards can be
        // black.
        log_debug("black match");
        if (prev == match_combo::clubs || prev == match_combo::spades || prev == match_combo::black) {
            log_debug("same color match combo!");
            same_color_combo += 1;
        }
        previous_match_combo = match_combo::black;
    }
}

void scoring_part::UpdateComboSum() {
    // Each pair from the minimum length on adds one. With a minimum of 3, a combo of 5 pairs adds
    // 3, for lengths 3, 4 and 5.
    if (combo_count < min_combo_lenght_to_trigger_the_sum) return;
    total_combo_sum += 1;
    // The flag keeps the bonus to a single payment, though the sum goes on growing past its
    // target.
    if (total_combo_sum >= combo_sum_target_to_trigger_the_score_bonus && !combo_sum_bonus_obtained) {
        // The board score only: the bonus is no coins.
        combo_sum_bonus_obtained = true;
        current_score = saturating_add(current_score, give_this_score_bonus_when_reach_the_combo_sum);
    }
    // Tested on every pair that adds to the sum, whether or not the bonus was paid.
    self().Check_win_condition(win_condition::reach_this_combo_sum, static_cast<float>(total_combo_sum),
                               static_cast<float>(self().reach_this_combo_sum_target));
}

// ---- Combo text ----

void scoring_part::make_combo_text() {
    // restart_score calls this at each board start, so a text that already exists, from the scene
    // or an earlier board, is kept.
    if (combo_text) return;
    GameObject* canvas = GameObject::create("combo_canvas");
    canvas->add_component<Canvas>()->sorting_order = 2;
    canvas->add_component<RectTransform>()->stretch();
    // Over the stock and the pile: clear of the booster bar's charge badges and of the
    // out-of-moves offers, both at the bottom right.
    GameObject* g = GameObject::create("combo_text", &canvas->transform());
    g->add_component<RectTransform>()->place({0.5f, 0}, {0.5f, 0.5f}, {60, 290}, {300, 70});
    auto* t = g->add_component<Text>();
    t->font_size = 46;
    t->bold = true;
    t->color = Color::rgb8(255, 214, 64);
    t->outline = Color::rgb8(60, 30, 0);
    // Hidden until Update_combo_text finds a combo long enough to show.
    g->set_active(false);
    combo_text = Ref<Text>(t);
}

// With a minimum of 2, a combo of 1 stays hidden and leaves best_combo alone, while 2 is shown and
// can become the best. best_combo is updated even when there is no text to write to.
void scoring_part::Update_combo_text() {
    const bool shown = combo_count >= min_combo_lenght_to_trigger_the_multiplier;
    if (shown) best_combo = std::max(best_combo, combo_count);
    Text* t = combo_text.get();
    if (!t) return;
    t->text = "Combo: " + std::to_string(combo_count);
    t->game_object().set_active(shown);
}

void scoring_part::Update_score_multiplier() {}
void scoring_part::Update_combo_sum_gui() {}

// ---- Board life ----

// A new board pays from zero: no score, no streak, the counter shows the balance as it stands,
// and both fees go back to this level's first price.
void scoring_part::restart_score() {
    make_combo_text();
    current_score = 0;
    DataManager::Streak = 0;
    previous_match_combo = match_combo::none;
    if (Text* t = score_text.get()) {
        // A count still running from the last board would write over the new text, and a pulse cut
        // short would leave the counter enlarged. So the tweens stop first, then the scale is
        // reset, then the text is written.
        kill_tweens(t->game_object());
        t->game_object().transform().set_local_scale(Vec3::one());
        t->text = profile::format_n0(DataManager::Data.Golds);
    }
    DataManager::UndoFee = 0;
    DataManager::CalculateUndoFee();
    // Asking for more cards raises the price through the same calculation, so the fee has to be
    // zeroed first to get the first price again.
    DataManager::MoreCardFee = 0;
    DataManager::CalculateMoreCardFee();
}

// The old length is kept in previous_combo_count before it is zeroed. total_combo_sum, best_combo
// and previous_match_combo are left alone, so the next combo's first pair can still match the
// colour of the last pair.
void scoring_part::end_of_combo() {
    previous_combo_count = combo_count;
    combo_count = 0;
    Update_combo_text();
    same_color_combo = 0;
    same_suit_combo = 0;
    // Only the "always" setting carries the multiplier past the end of a combo; "no" and
    // "until_main_combo_end" both drop it here.
    if (keep_best_combo_multiplier_selected != keep_best_combo_multiplier::always) score_multiplier = 0;
    Update_score_multiplier();
}

// ---- Scene content ----

namespace board {

void read_design(content::object_reader& d, scoring_design& out) {
    static const std::initializer_list<content::enum_name<keep_best_combo_multiplier>> kKeep{
        {"no", keep_best_combo_multiplier::no},
        {"until_main_combo_end", keep_best_combo_multiplier::until_main_combo_end},
        {"always", keep_best_combo_multiplier::always}};
    static const std::initializer_list<content::enum_name<star_score>> kStars{
        {"no", star_score::no},
        {"less_card_on_board_more_stars_you_gain", star_score::less_card_on_board_more_stars_you_gain},
        {"gain_one_star_for_each_win_condition_satisfied",
         star_score::gain_one_star_for_each_win_condition_satisfied},
        {"gain_one_star_for_each_score_steps_achieved",
         star_score::gain_one_star_for_each_score_steps_achieved}};
    // The field's present value is passed as the fallback, so a key the scene leaves out keeps the
    // design's default.
    auto whole = [&](const char* key, int& v, int lo, int hi) { v = d.integer_or(key, v, lo, hi); };
    whole("target_deck_card_score", out.target_deck_card_score, 0, 100000);
    // Keys are spelled exactly as the fields are, and scene content has to match them letter for
    // letter.
    whole("min_combo_lenght_to_trigger_the_multiplier", out.min_combo_lenght_to_trigger_the_multiplier, 0,
          1000);
    whole("min_combo_lenght_to_trigger_the_sum", out.min_combo_lenght_to_trigger_the_sum, 0, 1000);
    whole("combo_sum_target_to_trigger_the_score_bonus", out.combo_sum_target_to_trigger_the_score_bonus, 0,
          100000);
    whole("give_this_score_bonus_when_reach_the_combo_sum",
          out.give_this_score_bonus_when_reach_the_combo_sum, 0, 1000000);
    out.keep_best_combo_multiplier_selected = d.enumeration_or(
        "keep_best_combo_multiplier_selected", out.keep_best_combo_multiplier_selected, kKeep);
    out.star_score_selected = d.enumeration_or("star_score_selected", out.star_score_selected, kStars);
}

}  // namespace board
