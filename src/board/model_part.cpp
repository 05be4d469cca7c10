// The board's truth and the one entry of its inputs: the model takes each input at once, the
// scene shows the inputs it took in order, and at rest the scene is compared with the model.
#include "board/model_part.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/board_reader.hpp"
#include "board/deck.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "profile/data_manager.hpp"
#include "rules/target_deck.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace {

// Measured on x and y separately: a card 0.015 off on one axis passes, one 0.03 off is moved back.
constexpr float kPlaceTolerance = 0.02f;
constexpr std::size_t kNotesKept = 20;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A card flying off is still an active object, but the model removed it at once, so `leaving`
// counts as gone.
bool shown_active(const card& c) { return c.game_object().active_self() && !c.leaving; }

}  // namespace

namespace {
// -1 means the environment has not been read yet; 0 and 1 are the answer, read or set.
int g_drives = -1;
}

bool model_part::drives_input() {
    if (g_drives < 0) {
        const char* v = std::getenv("PELLAVO_BOARD_MODEL");
        // Only the first character counts: "1" and "10" turn the model on, while an unset
        // variable, "" or "true" leave it off.
        g_drives = v && *v == '1' ? 1 : 0;
    }
    return g_drives == 1;
}

void model_part::set_drives_input(bool on) { g_drives = on ? 1 : 0; }

void model_part::reset_drives_input() { g_drives = -1; }

// A counter rather than a flag, so holds may overlap: the scene is settled only when the last one
// has gone.
model_part::settle_hold::settle_hold(deck& d) : d_(&d) { ++d.settling; }

model_part::settle_hold::~settle_hold() {
    // The deck may be destroyed before the hold, hence the Ref. forget_model zeroes the counter
    // under holds still alive, so it must not drop below 0.
    if (deck* d = d_.get(); d && d->settling > 0) --d->settling;
}

// Makes the scene the truth, both at the start and after a change from outside. Call it only when
// the scene has shown all inputs taken, or the model would lose the moves still waiting.
void model_part::read_model() {
    deck& d = self();
    model::Model m(board::read_live_board(d));
    if (truth_live) {
        // The board changed outside the inputs: what was recorded stays undoable, with the
        // stock cards that came since on every recorded board.
        m.history = std::move(truth.history);
        if (reread_added_ > 0)
            for (model::Board& old : m.history) {
                // With 20 stock cards recorded and 25 now, entries 20 to 24 are appended, so an
                // undo does not take the added cards away.
                for (std::size_t k = old.stock.size(); k < m.board.stock.size(); ++k)
                    old.stock.push_back(m.board.stock[k]);
                old.deck_card_left += reread_added_;
            }
    } else {
        // Places are recorded only at the start, since cards may have swapped spots by a later
        // reading. An empty reference still gets an entry, to keep indexes aligned with the cards.
        spot_places_.clear();
        for (const auto& r : d.cards_on_board) spot_places_.push_back(r ? r->my_start_position : Vec3{});
    }
    truth = std::move(m);
    truth_live = true;
    reread_ = false;
    reread_added_ = 0;
    compared_ = false;
}

// The reference is to live data: a later input changes it, and before the model starts the next
// call overwrites it.
const model::Board& model_part::model_board() {
    if (truth_live) return truth.board;
    // Before the model starts (the first draw still to come) the board is read as it stands.
    scratch_ = board::read_live_board(self());
    return scratch_;
}

void model_part::model_reread(int added_stock_cards) {
    // Before the start there is nothing to reread: the first reading will include the change.
    if (!truth_live) return;
    reread_ = true;
    // Additions pile up over several calls until one reading takes them all and resets the sum.
    reread_added_ += added_stock_cards;
    // At rest the scene is the model plus the change: read it now, before another input.
    if (waiting_.empty() && !showing_ && scene_free_for_input()) read_model();
}

void model_part::forget_model() {
    truth = model::Model();
    truth_live = false;
    reread_ = false;
    reread_added_ = 0;
    waiting_.clear();
    showing_ = false;
    compared_ = false;
    settling = 0;
    spot_places_.clear();
}

// Tells whether the next input may be shown. It ignores `settling`, so a card still turning over
// does not delay most inputs; scene_at_rest is the stricter test, needed for comparing.
bool model_part::scene_free_for_input() const {
    const deck& d = self();
    return d.moves_running == 0 && !d.undo_landing;
}

bool model_part::scene_at_rest() const {
    const deck& d = self();
    return truth_live && waiting_.empty() && !showing_ && scene_free_for_input() && settling == 0 &&
           d.game_started && !d.game_end && !d.bomb_exploded;
}

// With the model off, the input goes straight to the scene handlers. With it on, the model decides
// at once, and the scene shows the result now or after earlier inputs have landed, so true does
// not mean the move is already visible.
bool model_part::take(const model::Input& in) {
    deck& d = self();
    if (!drives_input()) {
        // The scene takes the input itself, while no flight holds the board.
        const bool held = in.kind == model::Input::card ? d.undo_landing : !d.player_can_move;
        if (held || d.bomb_exploded || d.game_end) return false;
        show(in);
        return true;
    }
    if (!d.game_started || d.game_end || d.bomb_exploded) return false;
    // An outside change is read in before the input is applied, so the rules judge the board the
    // player sees.
    if (!truth_live || (reread_ && scene_at_rest())) read_model();
    const std::uint64_t before = truth.board.hash();
    const model::Events e = model::apply(truth, in);
    // A refused input can still alter the board, which the hash reveals. It is then queued and
    // shown like a move, yet the caller gets false.
    const bool changed = e.accepted() || truth.board.hash() != before;
    if (!changed) {
        show_refusal(in, e.refused);
        return false;
    }
    waiting_.push_back(in);
    compared_ = false;
    show_waiting();
    return e.accepted();
}

// Shows inputs until one starts a flight; run_model_frame calls again on later frames for the
// rest. The `showing_` test keeps a handler that leads back here from starting the next input
// inside the current one.
void model_part::show_waiting() {
    while (!waiting_.empty() && !showing_ && scene_free_for_input()) {
        // The draw's guarantee reads which cards show their faces: it waits for the cards the
        // last move uncovered to turn over, as the model has them.
        if (waiting_.front().kind == model::Input::stock && settling > 0) return;
        // Copied, because pop_front destroys the element.
        const model::Input in = waiting_.front();
        waiting_.pop_front();
        show(in);
    }
}

// Replays one input through the scene's own tap handlers. The stream, useless-draw count and stock
// are saved first, because the handlers change them and the undo record needs the earlier values.
// A missing object simply shows nothing.
void model_part::show(const model::Input& in) {
    deck& d = self();
    showing_ = true;
    stream_before_ = board_random();
    unused_before_ = d.Unused_card_count();
    stock_before_.clear();
    // The rank is stored as a number beside the record, so a draw that changes the record's rank
    // leaves the old one readable. An empty record gets rank 0 and keeps its position.
    for (const card_record& r : d.deck_cards) stock_before_.emplace_back(r, r ? r->rank : 0);
    switch (in.kind) {
        case model::Input::card:
            if (card* c = d.GetCardByIndex(in.index)) c->on_tap();
            break;
        case model::Input::stock:
            d.on_tap();
            break;
        case model::Input::pile:
            if (Target_deck* t = d.target_deck_scrip.get()) t->on_tap();
            break;
        case model::Input::bonus:
            // Buttons are matched by my_id, not by their place in the list, and only the first
            // match is clicked.
            for (const auto& r : d.bonus_button_script)
                if (bonus_button* b = r.get(); b && b->my_id == in.index) {
                    b->Click_me();
                    break;
                }
            break;
        case model::Input::wild_card:
            if (WildCard* w = WildCard::live) w->on_tap();
            break;
        case model::Input::wild_row:
            if (wild_card_deck* row = d.my_wild_card_deck.get())
                if (wild_card* w = row->slot(in.index)) w->on_tap();
            break;
        case model::Input::undo:
            d.Undo_last_move();
            break;
    }
    showing_ = false;
}

void model_part::show_refusal(const model::Input& in, model::Refusal r) {
    deck& d = self();
    if (r == model::Refusal::board_over) return;
    switch (in.kind) {
        case model::Input::card:
            // The model may be ahead of the scene, so a card already leaving or gone gets no
            // refusal animation.
            if (card* c = d.GetCardByIndex(in.index); c && shown_active(*c)) {
                if (r == model::Refusal::covered)
                    c->Blocked_card();
                else if (r == model::Refusal::wrong_card)
                    c->Wrong_card();
            }
            break;
        case model::Input::pile:
            if (r == model::Refusal::wrong_card)
                if (Target_deck* t = d.target_deck_scrip.get()) t->Wrong_card();
            break;
        case model::Input::bonus:
            if (r == model::Refusal::no_charge) SoundManager::Instance().PlaySoundWrongCard();
            break;
        default:
            break;
    }
}

// Applies the clock's events to the cards at once, without queueing them: ev.a is the card's index
// and ev.b the counter after the step.
void model_part::show_tick_events(const model::Events& e) {
    deck& d = self();
    for (const model::Event& ev : e.list) {
        card* c = d.GetCardByIndex(ev.a);
        if (!c) continue;
        if (ev.kind == model::Event::bomb_step) {
            // The counter shows the step; the explosion is the model's.
            c->current_padlock_hp = std::max(ev.b, 0);
            c->Update_padlock_text();
            // A counter at 0 is written but the padlock is not shown again.
            if (ev.b > 0) c->Show_padlock();
        } else if (ev.kind == model::Event::exploded) {
            // Inputs not yet shown are dropped, as the explosion ends the board.
            waiting_.clear();
            c->ExploreMe();
        }
    }
}

// Mirrors the conditions of run_model_frame: work added there needs its case here, or it may wait
// for a frame nobody asks for.
bool model_part::model_wants_frame() const {
    const deck& d = self();
    if (!drives_input() || !d.game_started || d.game_end || d.bomb_exploded) return false;
    if (!truth_live) return scene_free_for_input();
    // A waiting input asks for frames even while a flight holds it back, so that it is shown as
    // soon as the scene is free.
    if (!waiting_.empty() || ((reread_ || !compared_) && scene_at_rest())) return true;
    // The bombs' clock stops under a dialog and for a bomb still covered.
    if (DataManager::IsShowDialog()) return false;
    const model::Board& b = truth.board;
    for (std::size_t i = 0; i < b.cards.size(); ++i)
        if (b.cards[i].active && b.cards[i].padlock == rules::kBomb && b.free(static_cast<int>(i)))
            return true;
    return false;
}

// The order matters: the clock, then waiting inputs, then a rereading, then the comparison. The
// last two need an empty queue, and each step may make the next one possible in the same frame.
void model_part::run_model_frame(float dt) {
    deck& d = self();
    if (!drives_input() || !d.game_started || d.game_end || d.bomb_exploded) return;
    if (!truth_live) {
        // The first draw has landed: the model starts from the dealt board.
        if (!scene_free_for_input()) return;
        read_model();
    }
    if (!DataManager::IsShowDialog()) {
        model::Events e;
        model::tick(truth, dt, &e);
        // The running time goes to the cards every frame, whereas the hit points change only
        // through the events below.
        for (std::size_t i = 0; i < truth.board.cards.size(); ++i) {
            const model::Card& m = truth.board.cards[i];
            if (m.padlock != rules::kBomb) continue;
            if (card* c = d.GetCardByIndex(static_cast<int>(i))) c->set_bomb_count(m.bomb_time);
        }
        if (!e.list.empty()) {
            // A bomb's counter shown now, whatever the scene is still showing; the history's
            // boards keep the counters the bombs had then, so undo gives no time back.
            for (model::Board& old : truth.history)
                for (const model::Event& ev : e.list)
                    if (ev.kind == model::Event::bomb_step && at(ev.a) < old.cards.size())
                        old.cards[at(ev.a)].hp -= 1;
            show_tick_events(e);
        }
    }
    show_waiting();
    // Must come before reconcile, which would otherwise push the old model onto the scene and wipe
    // out the outside change.
    if (reread_ && scene_at_rest()) read_model();
    if (!compared_ && scene_at_rest()) {
        reconcile();
        // Set even when corrections were made: the next comparison waits for a new input or
        // reading.
        compared_ = true;
    }
}

// The model wins: cards, useless draws, stream, stock counts, charges and streak are overwritten
// in the scene. Differences in the stock's cards, the pile, the row, the pile's mark and the undo
// history are only noted. Returns the number of notes; run it at rest, since a card in flight
// would count as off its place.
int model_part::reconcile() {
    deck& d = self();
    if (!truth_live) return 0;
    const model::Board& b = truth.board;
    int fixes = 0;
    auto note = [&](const std::string& what) {
        ++fixes;
        ++divergences;
        log_warning("board: the scene differed from the model: " + what);
        divergence_notes.push_back(what);
        // Only the text is capped, dropping the oldest; `divergences` keeps the full count.
        if (divergence_notes.size() > kNotesKept) divergence_notes.erase(divergence_notes.begin());
    };
    for (std::size_t i = 0; i < b.cards.size() && i < d.cards_on_board.size(); ++i) {
        card* c = d.cards_on_board[i].get();
        if (!c) continue;
        const model::Card& m = b.cards[i];
        const std::string name = "card " + std::to_string(i);
        if (shown_active(*c) != m.active) {
            note(name + (m.active ? " missing from the board" : " still on the board"));
            c->leaving = false;
            c->game_object().set_active(m.active);
            // The counts that end the board follow the card.
            d.current_total_card_on_board += m.active ? 1 : -1;
            // Uses the scene's hit points, because the check below adds the remaining difference:
            // a web card brought back with 1 for the model's 3 adds 1 here and 2 there.
            if (c->padlock_model_selected == card::padlock_model::web)
                d.current_total_padlock_hp_on_board +=
                    (m.active ? 1 : -1) * std::max(0, c->current_padlock_hp);
        }
        if (!m.active) continue;
        if (c->my_rank != m.f.rank || c->my_suit != m.f.suit) {
            note(name + " shows " + std::to_string(c->my_suit) + "/" + std::to_string(c->my_rank) + " for " +
                 std::to_string(m.f.suit) + "/" + std::to_string(m.f.rank));
            c->my_rank = m.f.rank;
            c->my_suit = m.f.suit;
            c->Update_card_appearance();
        }
        if ((m.padlock == rules::kWeb || m.padlock == rules::kBomb) && c->current_padlock_hp != m.hp) {
            note(name + " shows " + std::to_string(c->current_padlock_hp) + " hit points for " +
                 std::to_string(m.hp));
            // The board total counts webs only, so a bomb's correction leaves it alone.
            if (m.padlock == rules::kWeb) d.current_total_padlock_hp_on_board += m.hp - c->current_padlock_hp;
            c->current_padlock_hp = m.hp;
            c->Update_padlock_text();
            if (m.hp > 0)
                c->Show_padlock();
            else
                c->Hide_padlock();
        }
        if (c->face_up != m.face_up) {
            note(name + (m.face_up ? " face down" : " face up"));
            c->Turn_this_card();
            // Written here too, so the flag agrees with the model whatever the turn has left in
            // it.
            c->face_up = m.face_up;
        }
        // An empty spot_of means card i still lies on spot i. A negative spot, or one with no
        // recorded place, skips the position check.
        const int spot = b.spot_of.empty() ? static_cast<int>(i) : b.spot_of[i];
        if (spot >= 0 && at(spot) < spot_places_.size()) {
            const Vec3 want = spot_places_[at(spot)];
            const Vec3 is = c->transform().position();
            if (std::fabs(is.x - want.x) > kPlaceTolerance || std::fabs(is.y - want.y) > kPlaceTolerance) {
                note(name + " off its place");
                // The card keeps its own z; only x and y are compared and corrected.
                c->transform().set_position({want.x, want.y, is.z});
            }
        }
    }
    if (d.Unused_card_count() != b.unused) {
        note("the useless draws are " + std::to_string(d.Unused_card_count()) + " for " +
             std::to_string(b.unused));
        d.set_unused_card_count(b.unused);
    }
    if (!(b.rng == board_random())) {
        note("the board stream differs");
        // Copying the stream makes the scene's next random choices match those the model will
        // make.
        board_random() = b.rng;
    }
    for (std::size_t k = 0; k < b.stock.size() && k < d.deck_cards.size(); ++k)
        if (d.deck_cards[k] &&
            (d.deck_cards[k]->rank != b.stock[k].rank || d.deck_cards[k]->suit != b.stock[k].suit)) {
            // One note stands for the whole stock: the search stops at the first differing card.
            note("stock card " + std::to_string(k) + " differs");
            break;
        }
    // The pile, the stock, the charges, the row, the streak.
    const int pile = static_cast<int>(d.target_deck_cards.size());
    // The top cards are compared only when both piles are the same size, so a single missing card
    // does not give two notes.
    if (pile != static_cast<int>(b.pile.size()))
        note("the pile holds " + std::to_string(pile) + " cards for " + std::to_string(b.pile.size()));
    else if (!b.pile.empty() && d.target_deck_cards.back() &&
             (d.target_deck_cards.back()->rank != b.pile.back().rank ||
              d.target_deck_cards.back()->suit != b.pile.back().suit))
        note("the pile's top card shows " + std::to_string(d.target_deck_cards.back()->suit) + "/" +
             std::to_string(d.target_deck_cards.back()->rank) + " for " + std::to_string(b.pile.back().suit) +
             "/" + std::to_string(b.pile.back().rank));
    if (d.deck_card_left != b.deck_card_left || d.current_deck_position != b.pos) {
        // Also written when only the position differs, in which case the note shows the same
        // number twice.
        note("the stock shows " + std::to_string(d.deck_card_left) + " left for " +
             std::to_string(b.deck_card_left));
        d.deck_card_left = b.deck_card_left;
        d.current_deck_position = b.pos;
        d.show_deck_card_left();
    }
    // A negative quantity in the scene counts as 0, so -1 against the model's 0 is no difference.
    for (std::size_t k = 0; k < b.charges.size() && k < d.current_bonus_quantity.size(); ++k)
        if (std::max(0, d.current_bonus_quantity[k]) != b.charges[k]) {
            note(std::string(model::booster_name(static_cast<int>(k))) + " shows " +
                 std::to_string(d.current_bonus_quantity[k]) + " charges for " +
                 std::to_string(b.charges[k]));
            d.current_bonus_quantity[k] = b.charges[k];
            d.Refresh_bonus_buttons();
        }
    if (const wild_card_deck* row = d.my_wild_card_deck.get();
        row && row->current_wild_cards != static_cast<int>(b.row.size()))
        note("the row shows " + std::to_string(row->current_wild_cards) + " cards for " +
             std::to_string(b.row.size()));
    // The mark is compared only under a pairing rule.
    if (const Target_deck* t = d.target_deck_scrip.get();
        t && rules::is_pairing(b.rule) && t->is_selected() != b.pile_marked)
        note(std::string("the pile is ") + (b.pile_marked ? "not marked" : "marked") + " in the scene");
    if (DataManager::Streak != b.streak) {
        note("the streak shows " + std::to_string(DataManager::Streak) + " for " + std::to_string(b.streak));
        DataManager::Streak = b.streak;
    }
    // Only the lengths are compared, one scene move for each board the model recorded.
    if (static_cast<int>(d.last_Moves.size()) != static_cast<int>(truth.history.size()))
        note("the undo history holds " + std::to_string(d.last_Moves.size()) + " moves for " +
             std::to_string(truth.history.size()));
    return fixes;
}
