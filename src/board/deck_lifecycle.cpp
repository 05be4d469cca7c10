// The board controller's life: creation, first frame, loading and reading the board, starting
// and restarting it, the deal, the first landing and the board-cleared check.
#include <algorithm>
#include <cmath>
#include <limits>

#include "board/board_sounds.hpp"
#include "board/board_template.hpp"
#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "frontend/motion_speed.hpp"
#include "platform/kv_store.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/render.hpp"
#include "platform/screen.hpp"
#include "platform/time.hpp"
#include "platform/tween.hpp"
#include "profile/data_manager.hpp"
#include "profile/statistics.hpp"
#include "profile/tutorial_step.hpp"

using namespace pellavo;

// The order matters: the random stream is seeded before anything is dealt, the skin is settled
// before card backs are copied, and the board is read last because loading may replace it.
void deck::awake() {
    seed_board_stream();
    if (keeper_exists()) keeper_store_win_condition_count();

    bucketDecks.clear();
    find_target_deck();
    if (Transform* g = ghost_card.get())
        ghost_card_SpriteRenderer = Ref<SpriteRenderer>(g->game_object().get_component<SpriteRenderer>());

    create_goal_arrays();
    setup_wild_card_row();

    this_deck = this;

    // The scene's own suit lists fill the grids only when the keeper supplied no skin; otherwise
    // they would overwrite it.
    if (!apply_keeper_skin()) Generate_card_deck_sprite();

    if (auto* own = game_object().get_component<SpriteRenderer>()) own->sprite = card_back_sprite;
    if (GameObject* anim = new_card_anim.get()) {
        Transform& a = anim->transform();
        // The visible back sits two levels below the animation object, so both child counts are
        // checked before descending.
        if (a.child_count() > 0 && a.child(0)->child_count() > 0)
            if (auto* sr = a.child(0)->child(0)->game_object().get_component<SpriteRenderer>())
                sr->sprite = card_back_sprite;
    }

    create_undo_state();
    // Remembers the full stock size, because deck_card_left is put back from it on a replay or
    // redeal. Load_board replaces both values when the board brings its own.
    start_deck_card_left = deck_card_left;

    if (keeper_exists()) Load_from_gamemaster();

    if (boards_to_use_selected == boards_to_use::multiple) {
        // 0-based place of the level in its area of 20 levels; a stage scene plays the board
        // the keeper's record has reached.
        if (!keeper_exists())
            current_board = DataManager::Data.CurrentLevel - 20 * DataManager::Data.currentArea + 19;
        // Level 25 in area 2 gives 25 - 40 + 19 = 4, the fifth board of that area.
        Load_board(current_board);
    }

    create_bonus_buttons();
    // Has to follow Load_board, or the card list would refer to the board that was just replaced.
    Read_board();
}

// The seed comes from the general random source and is kept in board_seed, which identifies the
// sequence this deal draws from.
void deck::seed_board_stream() {
    board_seed = random_next();
    board_random().seed(board_seed);
}

// Deals new faces to the cards where they lie. Unlike Restart it leaves score, goals and undo
// history alone, so it has to reset the stock size and rank counts itself.
void deck::redeal_in_place() {
    seed_board_stream();
    deck_card_left = start_deck_card_left;
    card_on_board_by_rank.fill(0);
    CreateBucketDecks();
    // Marks from the previous deal are cleared before the percentage setup runs, so they cannot
    // carry over into the new one.
    for (auto& r : cards_on_board)
        if (card* c = r.get()) c->causal_face_up = false;
    Setup_board_card_by_percentage();
    for (auto& r : cards_on_board)
        if (card* c = r.get()) c->Generate_me();
    // A separate pass, so no card is turned before Generate_me has run for all of them.
    for (auto& r : cards_on_board)
        if (card* c = r.get()) c->Turn_this_card();
    Fill_deck();
    show_deck_card_left();
}

void deck::on_destroy() {
    // Leaving the scene makes the board's result final: a board left in play is abandoned.
    profile::Statistics::settle();
    if (this_deck.get() == this) this_deck = nullptr;
    pop_input_layer(board_layer);
}

void deck::update() { run_model_frame(time().delta_time); }

double deck::update_due_in() const {
    // At rest the board asks for no frame: only while the model has work (an input to show, a
    // comparison to make) or a bomb's clock runs. Flights ask for their own frames.
    return model_wants_frame() ? 0.0 : std::numeric_limits<double>::infinity();
}

void deck::start() {
    join_input_router();
    RePostionWildCard();
    if (DataManager::Data.Tutorials[static_cast<std::size_t>(TutorialStep::Wild)]) ShowWildCard();
    Restart(false);
    if (keeper_exists()) keeper_show_game_screen();
}

// Swaps the scene's board for a copy of the template at the same position. The caller must run
// Read_board afterwards, since cards_on_board and the totals still describe the old board.
void deck::Load_board(int board_number) {
    if (board_number < 0 || board_number >= static_cast<int>(board_array.size()) ||
        !board_array[board_number]) {
        // A level outside the area's boards keeps the board in the scene rather than crash.
        log_error("Load_board: no board " + std::to_string(board_number) + " (the scene has " +
                  std::to_string(board_array.size()) + ")");
        return;
    }
    const board::board_template& tpl = *board_array[board_number];
    Vec3 at = board ? board->position() : Vec3{};
    GameObject* copy = board::instantiate_board(tpl, transform().parent(), at);
    if (Transform* old = board.get()) GameObject::destroy(&old->game_object());
    board = Ref<Transform>(&copy->transform());

    // The board's own stock size overrides the scene's, also as the value replays return to.
    // Without a LevelScript the scene's settings stay.
    if (auto* ls = copy->get_component<LevelScript>()) {
        deck_card_left = start_deck_card_left = ls->totalCard;
        useMinimumAmountOfDecksToFillBoardAndBottomDeck = ls->useMinimumAmountOfDecksToFillBoardAndBottomDeck;
        apply_draw_settings(*ls);
    }
    // The win condition count was stored in awake from the scene's goals, so it is stored again
    // once the board's goals replace them.
    if (tpl.goals) {
        apply_board_goals(*tpl.goals);
        if (keeper_exists()) keeper_store_win_condition_count();
    }
}

// Collects the cards among the board's direct children; deeper objects are not searched. Totals
// are zeroed first, so the method can be repeated without counting twice.
void deck::Read_board() {
    cards_on_board.clear();
    total_card_on_board = 0;
    total_padlock_hp_on_board = 0;
    total_royal_padlock_hp_on_board = 0;
    if (Transform* b = board.get()) {
        for (int i = 0; i < b->child_count(); ++i) {
            card* c = b->child(i)->game_object().get_component<card>();
            if (!c) continue;
            // Special cards lose their padlock before the count below, so its hit points never
            // enter the total.
            if (c->card_type_selected != card_class::card_type::normal)
                c->padlock_model_selected = card::padlock_model::none;
            // Only web padlocks add to the total that must reach zero for a cleared board; a web
            // with 2 hit points adds 2.
            if (c->padlock_model_selected == card::padlock_model::web)
                total_padlock_hp_on_board += c->padlock_hp;
            cards_on_board.emplace_back(c);
        }
    }
    total_card_on_board = static_cast<int>(cards_on_board.size());
    // Division by 13 rounded up: 26 cards give 38 / 13 = 2, 27 cards give 39 / 13 = 3, and an
    // empty board gives 0.
    max_number_of_card_with_the_same_rank_on_board = (total_card_on_board + 12) / 13;
    CreateBucketDecks();
}

void deck::Restart(bool after_reset) {
    // 1. Play state.
    current_deck_card = new_card_class();
    // The selection starts empty under every rule (under chain it follows the current card).
    selected_card = current_deck_card;
    target_deck_cards.clear();
    restart_pile();
    last_board = false;
    restart_goals();
    game_started = game_end = player_win = player_can_move = false;
    apply_motion_speed();
    // Moves of the board being replaced end here: a spin-out or landing finishing later would
    // count against the new board.
    stop_all_routines(*this);
    moves_running = 0;
    forget_model();

    // 2. Counters.
    current_total_card_on_board = total_card_on_board;
    current_total_padlock_hp_on_board = total_padlock_hp_on_board;
    current_royal_padlock_hp_on_board = total_royal_padlock_hp_on_board;
    current_deck_position = 0;
    current_target_deck_position = 0;
    restart_draw_state();
    undo_previous_score = 0;
    isShowFreeThreeCard = true;

    // 3. Animation card, undo history, offers.
    if (SpriteRenderer* anim = new_card_anim_sprite.get()) anim->game_object().set_active(false);
    restart_undo(after_reset);
    hide_end_game_offers();
    restart_obstacles();

    // 4. Score, streak, fees.
    restart_score();

    // 5. Stock top, pile face, result screen, play screen.
    if (auto* own = game_object().get_component<SpriteRenderer>()) own->set_enabled(true);
    if (SpriteRenderer* pile = target_new_card.get()) pile->game_object().set_active(false);
    hide_end_screen();
    if (GameObject* screen = game_screen.get()) screen->set_active(true);
    Update_undo_button(false);

    // 6.
    card_on_board_by_rank.fill(0);

    // 8. Cards.
    if (after_reset) {
        seed_board_stream();
        deck_card_left = start_deck_card_left;
        for (auto& r : cards_on_board)
            if (card* c = r.get()) c->Reset_me();
        Setup_board_card_by_percentage();
        for (auto& r : cards_on_board)
            if (card* c = r.get()) c->Generate_me();
        restart_wild_card_row();
    } else {
        Setup_board_card_by_percentage();
    }

    // 9-15.
    restart_win_conditions();
    Update_combo_text();
    Fill_deck();
    restart_stock_display();
    update_target_score_slider();
    check_reward_offer();
    if (keeper_exists()) keeper_save_at_start();

    // 16-18. A replay deals in the order of the first deal.
    if (!after_reset) sort_cards_in_deal_order();
    AskFirstNewCard = false;
    board_start_held_ = false;
    start_deal();

    // 19.
    if (GameObject* w = wildCardObj.get())
        if (auto* sr = w->get_component<SpriteRenderer>()) sr->sprite = wild_card_sprite;
    restart_feedback_templates();
}

// Orders cards by larger z first, then lower y, then smaller x. For z values 0 and -1, dz is -1,
// so the card at 0 is dealt first.
int deck::comparePositionCard(const card& c1, const card& c2) {
    const Vec3 p1 = c1.transform().position();
    const Vec3 p2 = c2.transform().position();
    auto sign = [](float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    const float dz = p2.z - p1.z;
    if (std::fabs(dz) > std::numeric_limits<float>::denorm_min()) return sign(dz);
    if (p1.y != p2.y) return sign(p1.y - p2.y);
    return sign(p1.x - p2.x);
}

// Changes the indices GetCardByIndex takes, so an index noted before the sort may name another
// card. Cards at equal positions keep their order.
void deck::sort_cards_in_deal_order() {
    std::stable_sort(cards_on_board.begin(), cards_on_board.end(),
                     [](const Ref<card>& a, const Ref<card>& b) {
                         // Cards that no longer exist go to the end. Two missing ones compare as
                         // equal, which the sort needs for a consistent order.
                         if (!a.get() || !b.get()) return a.get() != nullptr;
                         return comparePositionCard(*a, *b) < 0;
                     });
}

void deck::start_deal() {
    Ref<deck> self(this);
    auto intro = tween::delay(0.1f);
    intro->set_target(&game_object());
    intro->on_complete([self] {
        if (deck* d = self.get()) d->playFlip();
    });

    Rect rect{0, 0, 1920, 1080};
    if (SpriteRenderer* bg = background_image.get()) {
        const Vec2 size = bg->draw_size();
        const Vec3 scale = bg->transform().lossy_scale();
        rect.width = size.x * std::fabs(scale.x) * 100.0f;
        rect.height = size.y * std::fabs(scale.y) * 100.0f;
    }
    const int n = static_cast<int>(cards_on_board.size());
    // Delays are summed card by card, so every card's landing falls in the same frame.
    const float step = 0.05f * motion_scale;
    float total_delay = 0;
    for (int i = 0; i <= n; ++i) total_delay += step;
    float delay = 0;
    for (int i = 0; i < n; ++i) {
        delay += step;
        if (card* c = cards_on_board[i].get())
            c->DoAnimationMovingInBoard(rect, delay, total_delay, card::kDealFlightSeconds * motion_scale);
    }
}

void deck::playFlip() { board_sounds::level_intro(); }

namespace {
const deck::StartHold* g_start_hold = nullptr;
}  // namespace

void deck::set_start_hold(const StartHold* hold) { g_start_hold = hold; }
void deck::release_start_hold(const StartHold* hold) {
    if (g_start_hold == hold) g_start_hold = nullptr;
}

void deck::OnAfterMovingInBoard() {
    if (AskFirstNewCard) return;
    AskFirstNewCard = true;
    if (g_start_hold && g_start_hold->holds_board_start()) {
        board_start_held_ = true;
        return;
    }
    start_after_landing();
}

// Does nothing unless a start is being held, and clears the mark first, so a second call cannot
// start the board twice.
void deck::release_board_start() {
    if (!board_start_held_) return;
    board_start_held_ = false;
    start_after_landing();
}

// When the goals window opens, the first flip is not started here.
void deck::start_after_landing() {
    Setup_goals_window();
    if (!goals_window_is_open) start_routine(*this, FlipTheFirstCard());
}

Routine deck::FlipTheFirstCard() {
    co_await wait_seconds(0.2f);
    RunningPadlockCards();
    Ask_new_card(false);
    set_tutorial_readiness();
}

void motion_part::apply_motion_speed() {
    if (animation_duration != applied_animation_) design_animation_ = animation_duration;
    if (rotation_duration != applied_rotation_) design_rotation_ = rotation_duration;
    motion_scale = frontend::motion_scale();
    animation_duration = applied_animation_ = design_animation_ * motion_scale;
    rotation_duration = applied_rotation_ = design_rotation_ * motion_scale;
}

// Moves are counted because they can overlap: with two in flight the first landing leaves the
// count at 1, and control returns only when the second ends.
void motion_part::begin_move() {
    self().player_can_move = false;
    ++moves_running;
}

void motion_part::end_move() {
    if (moves_running > 0) --moves_running;
    // Before the first flip nothing gives control: a move stopped by a restart ends here too.
    deck& d = self();
    if (moves_running == 0) d.undo_landing = false;
    if (moves_running == 0 && d.game_started && !d.goals_window_is_open) d.player_can_move = true;
}

// Ties begin_move and end_move to a scope, so every way out of a routine, early returns included,
// releases the move. The Ref skips the release if the deck is gone.
motion_part::move_hold::move_hold(deck& d) : d_(&d) { d.begin_move(); }

motion_part::move_hold::~move_hold() {
    if (deck* d = d_.get()) d->end_move();
}

// Cards and web padlock hit points must both be used up. The goals are told first because they may
// end the game themselves.
void deck::Check_how_many_card_remain_on_board() {
    if (current_total_card_on_board + current_total_padlock_hp_on_board != 0) return;
    board_cleared_goals();
    // A goal met by this clearing may have ended the board already: one result per board.
    if (!game_end) Show_end_screen(true);
}

int deck::index_of(const card& c) const {
    for (std::size_t i = 0; i < cards_on_board.size(); ++i)
        if (cards_on_board[i].get() == &c) return static_cast<int>(i);
    return -1;
}

// The result can be null for a valid index too, when the card has been destroyed.
card* deck::GetCardByIndex(int index) {
    if (index < 0 || index >= static_cast<int>(cards_on_board.size())) return nullptr;
    return cards_on_board[index].get();
}

void deck::RePostionWildCard() {
    GameObject* obj = wildCardObj.get();
    // The bottom controls stay clear of the screen's cut-outs (a control under a notch cannot be
    // pressed): the wild card and its row move right by the left cut-out, the booster bar left
    // by the right one. 100 layout units make a world unit.
    const float k = screen_width() > 0 ? Camera::kReferenceWidth / screen_width() : 1;
    const Rect safe = screen_safe_area();
    const float left = std::max(0.0f, safe.x * k);
    const float right = std::max(0.0f, (screen_width() - (safe.x + safe.width)) * k);
    auto move_x = [](GameObject* g, float x) {
        if (!g) return;
        const Vec3 p = g->transform().position();
        g->transform().set_position({x, p.y, p.z});
    };
    // The wild card sits under its spot in its box (wild_part); with no box, beside the board.
    if (!place_wild_card(left)) move_x(obj, board::play_layout::wild_card.x + left / 100);
    if (wild_card_deck* row = my_wild_card_deck.get())
        move_x(&row->game_object(), board::play_layout::wild_row.x + left / 100);
    if (GameObject* bar = bonus_container.get())
        if (auto* rt = bar->get_component<RectTransform>())
            rt->anchored_position = {board::play_layout::bonus_bar.x - right, rt->anchored_position.y};
}

void deck::ShowWildCard() { show_wild_card(); }
