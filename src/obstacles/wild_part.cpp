// The wild-card row, the board wild card with its purchase, and their flights to and from the
// pile.
#include "obstacles/wild_part.hpp"

#include <algorithm>
#include <string>

#include "board/deck.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/message_dialog.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/purchase.hpp"
#include "platform/render.hpp"
#include "platform/tween.hpp"
#include "profile/data_manager.hpp"
#include "profile/tutorial_step.hpp"
#include "services/iap_manager.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

// Each current value is passed as its own fallback, so a key missing from the data leaves the
// struct's default in place, such as five cards spaced 0.9 apart. The limits handed to the reader
// are 0 to 12 cards and -5 to 5 for either spacing.
void read_design(content::object_reader& d, wild_design& out) {
    out.max_wild_cars_in_wild_deck =
        d.integer_or("max_wild_cars_in_wild_deck", out.max_wild_cars_in_wild_deck, 0, 12);
    out.wild_deck_spacing_x = d.number_or("wild_deck_spacing_x", out.wild_deck_spacing_x, -5, 5);
    out.wild_deck_spacing_y = d.number_or("wild_deck_spacing_y", out.wild_deck_spacing_y, -5, 5);
}

// ---- the row ----

wild_card* wild_card_deck::slot(int p) const {
    // The bound is the number of cards built, not the number in use, so callers can also reach the
    // hidden slot just past the row's end.
    if (p < 0 || at(p) >= my_cards.size()) return nullptr;
    GameObject* g = my_cards[at(p)].get();
    return g ? g->get_component<wild_card>() : nullptr;
}

// Builds every slot up front and hides it; adding or removing a card later only rewrites slot
// contents and toggles visibility. The size and spacing are read here once, so they must be set
// before the first call, which comes from start or from an early Add_wild_card.
void wild_card_deck::Initiate() {
    if (initiated) return;
    GameObject* tpl = wild_card_template.get();
    my_cards.clear();
    const Vec3 origin = transform().position();
    for (int i = 0; i < max_wild_cars; ++i) {
        GameObject* g =
            tpl ? GameObject::instantiate(*tpl, &transform()) : GameObject::create("wild_card", &transform());
        g->set_name("wild_card_" + std::to_string(i));
        const float k = static_cast<float>(i);
        // Slots step away from the row's own position. With a spacing of 0.9 and 0, slot 2 sits
        // 1.8 to the right and 0.02 lower in z, so overlapping cards have distinct depths.
        g->transform().set_position(origin + Vec3{spacing_x * k, spacing_y * k, spacing_z * k});
        g->transform().set_rotation(Quat{});
        auto* w = g->get_component<wild_card>();
        if (!w) w = g->add_component<wild_card>();
        // The index belongs to the slot and stays fixed for good; ranks and jokers move between
        // slots instead. A tap relies on it and on the back reference to find its place in the
        // row.
        w->my_array_position = i;
        w->my_wild_card_deck = this;
        g->set_active(false);
        my_cards.emplace_back(g);
    }
    initiated = true;
}

void wild_card_deck::Assign_rank_and_sprite(int rank, card_class::joker_type joker, int p) {
    wild_card* w = slot(p);
    if (!w) return;
    w->my_rank = rank;
    w->my_joker = joker;
    if (auto* sr = w->game_object().get_component<SpriteRenderer>())
        if (deck* d = deck::this_deck) {
            // A joker takes precedence over the rank. A rank outside the deck's wild sprites
            // leaves the slot's previous sprite showing.
            if (joker != card_class::joker_type::none)
                sr->sprite = d->wild_joker;
            else if (rank >= 0 && at(rank) < d->wild.size())
                sr->sprite = d->wild[at(rank)];
        }
    w->game_object().set_active(true);
    // Play is open again once a gift lands in the row (it only ever comes at a board start).
    if (deck* d = deck::this_deck; d && d->moves_running == 0 && d->game_started && !d->goals_window_is_open)
        d->player_can_move = true;
}

// A full row drops the new card with a warning. Otherwise the count doubles as the index of the
// first free slot, which is why it grows after the assignment.
void wild_card_deck::Add_wild_card(int rank, card_class::joker_type joker) {
    if (!initiated) Initiate();
    if (current_wild_cards >= max_wild_cars) {
        log_warning("Can't add more wild cards");
        return;
    }
    Assign_rank_and_sprite(rank, joker, current_wild_cards);
    current_wild_cards += 1;
    // Given outside the inputs (a reward, a stage's saved row): the model reads the row again.
    if (deck* d = deck::this_deck) d->model_reread();
}

// Closes the gap by copying contents down. With ranks 4, 8, 2 and p = 0, the count becomes 2, slot
// 2 is hidden, and slots 0 and 1 become 8 and 2. The hidden slot keeps its rank and joker, so the
// last copy can still read them.
void wild_card_deck::Remove_card(int p) {
    if (p < 0 || p >= current_wild_cards) return;
    current_wild_cards -= 1;
    if (wild_card* last = slot(current_wild_cards)) last->game_object().set_active(false);
    for (int q = p; q < current_wild_cards; ++q)
        if (wild_card* next = slot(q + 1)) Assign_rank_and_sprite(next->my_rank, next->my_joker, q);
}

// Returns without placing the card when the row is full, and pulls an out-of-range position to the
// nearest end. Unlike Add_wild_card, it does not ask the model to reread the row.
void wild_card_deck::Insert_card(int p, int rank, card_class::joker_type joker) {
    if (current_wild_cards >= max_wild_cars) return;
    p = std::clamp(p, 0, current_wild_cards);
    // Runs from the top down so each card is copied before its slot is overwritten. Inserting 9 at
    // 1 into 2, 5, 7 writes 7 to slot 3, 5 to slot 2, then 9 to slot 1.
    for (int q = current_wild_cards; q > p; --q)
        if (wild_card* prev = slot(q - 1)) Assign_rank_and_sprite(prev->my_rank, prev->my_joker, q);
    Assign_rank_and_sprite(rank, joker, p);
    current_wild_cards += 1;
}

void wild_card_deck::Empty_deck() {
    // From the end, so nothing moves down on the way.
    while (current_wild_cards > 0) Remove_card(current_wild_cards - 1);
}

// Replaces any earlier save with fresh records in slot order, so later changes to the row leave
// the saved copy alone. Plain cards and jokers both get suit -99 here; the joker type is what
// tells them apart on restore.
void wild_card_deck::Save_this_deck() {
    saved_deck_array.clear();
    for (int i = 0; i < current_wild_cards; ++i) {
        wild_card* w = slot(i);
        if (!w) continue;
        auto r = new_card_class(-99, w->my_rank);
        r->joker_type_selected = w->my_joker;
        saved_deck_array.push_back(std::move(r));
    }
}

// Starts at the current count, so it fills in just the saved cards beyond those already in the
// row. With two cards present and five saved, entries 2, 3 and 4 are added; an emptied row gets
// all of them.
void wild_card_deck::Ripristinate_wild_cards() {
    for (std::size_t i = at(current_wild_cards); i < saved_deck_array.size(); ++i)
        if (saved_deck_array[i])
            Add_wild_card(saved_deck_array[i]->rank, saved_deck_array[i]->joker_type_selected);
}

void wild_card_deck::Update_sprites() {
    for (int i = 0; i < current_wild_cards; ++i)
        if (wild_card* w = slot(i)) Assign_rank_and_sprite(w->my_rank, w->my_joker, i);
}

void wild_card::on_tap() {
    deck* d = deck::this_deck;
    if (!d) return;
    // Outside the showing of an input, the tap leaves the row unchanged and only offers the model
    // this card's slot. The part below, which does change the game, runs while the deck is showing
    // an input.
    if (!d->showing_input()) {
        if (DataManager::IsShowDialog() || d->game_end || input().touch_count > 1) return;
        // Searching just the slots in use means a hidden card matches nothing and sends no input.
        if (wild_card_deck* row = my_wild_card_deck.get())
            for (int s = 0; s < row->current_wild_cards; ++s)
                if (row->slot(s) == this) d->take({model::Input::wild_row, s});
        return;
    }
    d->undo_previous_score = 0;
    d->previous_bonus_selected = bonus_type::none;
    // With a booster armed the tap only disarms it.
    if (d->current_bonus_selected != bonus_type::none) {
        d->Deselect_all_bonus_buttons();
        return;
    }
    I_become_new_current_card();
}

// Puts this slot's card on the pile. The slot must be below the current count, which rules out
// hidden cards still holding old values.
void wild_card::I_become_new_current_card() {
    deck* d = deck::this_deck;
    wild_card_deck* row = my_wild_card_deck.get();
    if (!d || !row || !d->game_started || my_array_position >= row->current_wild_cards) return;
    d->DeselectCard();
    card_record rec;
    if (my_joker != card_class::joker_type::none) {
        // A joker's suit is derived from its enum value: value 1 gives 100, value 2 gives 101. Its
        // rank is 0, while a plain card keeps its rank under suit -99.
        rec = new_card_class(100 + static_cast<int>(my_joker) - 1, 0);
        rec->joker_type_selected = my_joker;
    } else {
        rec = new_card_class(-99, my_rank);
    }
    // Undo needs the slot, rank and joker, so they are stored before the row closes up.
    d->row_takes.push_back({rec, my_array_position, my_rank, my_joker});
    d->wild_take_from = Ref<Transform>(&transform());
    SoundManager::Instance().PlaySoundTakeWildCard();
    d->push_move(board::last_move::take_card_from_wild_deck, nullptr, DataManager::Streak);
    d->New_current_deck_card(rec, board::last_move::take_card_from_wild_deck, false);
    d->Update_undo_button(true);
    // Must come last: removal copies the next card's rank and joker into this same component, so
    // anything read from it afterwards would describe the neighbour.
    row->Remove_card(my_array_position);
}

// ---- the deck's side ----

void wild_part::setup_wild_card_row() {
    wild_card_deck* row = my_wild_card_deck.get();
    if (!row) return;
    // A negative setting becomes zero, which gives a row with no slots. These values have to
    // arrive before Initiate, since it positions the cards only once.
    row->max_wild_cars = std::max(0, max_wild_cars_in_wild_deck);
    row->spacing_x = wild_deck_spacing_x;
    row->spacing_y = wild_deck_spacing_y;
}

void wild_part::restart_wild_card_row() {
    row_takes.clear();
    wild_card_deck* row = my_wild_card_deck.get();
    if (!row) return;
    // Emptying first matters because the restore begins at the current count; leftover cards would
    // make it skip that many saved ones.
    row->Empty_deck();
    if (!row->saved_deck_array.empty()) row->Ripristinate_wild_cards();
}

// Builds the layout box at its hidden height with a spot inside it. If the reference width were
// 1000, half of it would be 5 world units, so a shown x of -4 gives (-4 + 5) * 100 = 100 layout
// units from the left edge.
void wild_part::build_wild_card_box(Vec3 shown_at) {
    deck& d = self();
    GameObject* canvas = GameObject::create("wildCardCanvas");
    canvas->add_component<Canvas>();
    canvas->add_component<RectTransform>()->stretch();
    // From the middle of the screen's left edge, in layout units (100 to a world unit).
    wild_box_x_ = (shown_at.x + Camera::kReferenceWidth / 200) * 100;
    wild_shown_y_ = shown_at.y;
    GameObject* box = GameObject::create("wildCardBox", &canvas->transform());
    auto* box_rt = box->add_component<RectTransform>();
    // It frames nothing it draws itself: it only carries the spot.
    box_rt->place({0, 0.5f}, {0.5f, 0.5f}, {wild_box_x_, kWildBoxHiddenY}, {120, 170});
    GameObject* ghost = GameObject::create("wildCardGhost", &box->transform());
    // The offset cancels the box's shown height. For a shown y of -3 it is -300 + 4 = -296, and
    // with the box at -4 the spot lands at -300, or -3 world units. While the box is hidden the
    // spot is 700 units lower.
    ghost->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f},
                                                 {0, shown_at.y * 100 - kWildBoxShownY}, {0, 0});
    d.wildCardBox = Ref<RectTransform>(box_rt);
    d.wildCardGhost = Ref<RectTransform>(ghost->get_component<RectTransform>());
}

bool wild_part::place_wild_card(float left) {
    deck& d = self();
    RectTransform* box = d.wildCardBox.get();
    RectTransform* ghost = d.wildCardGhost.get();
    if (!box || !ghost) return false;
    // Set from the stored base rather than added to the current x, so repeated calls do not
    // accumulate the shift.
    box->anchored_position.x = wild_box_x_ + left;
    if (GameObject* obj = d.wildCardObj.get()) {
        // Read after the box has moved, so the card follows the new spot. The card keeps its own
        // z, leaving its draw depth unchanged.
        const Vec3 at = ghost->world_center();
        obj->transform().set_position({at.x, at.y, obj->transform().position().z});
    }
    return true;
}

void wild_part::show_wild_card() {
    deck& d = self();
    wild_card_out = true;
    // Its lesson brings it in outside the inputs: the model reads it again.
    d.model_reread();
    if (RectTransform* box = d.wildCardBox.get())
        tween::move_anchored(*box, {box->anchored_position.x, kWildBoxShownY}, kWildSlideSeconds)
            ->set_target(&box->game_object());
    // The card is moved separately from the box, so it gets its own tween of the same length to
    // arrive together with it.
    if (GameObject* obj = d.wildCardObj.get())
        tween::move_y(obj->transform(), wild_shown_y_, kWildSlideSeconds)->set_target(obj);
}

void wild_part::update_wild_card_row_sprites() {
    if (wild_card_deck* row = my_wild_card_deck.get()) row->Update_sprites();
}

Routine wild_part::Take_card_from_wild_deck(bool undo) {
    deck& d = self();
    // A local of the coroutine, so the hold lasts across the waits until the routine ends.
    deck::move_hold hold(d);
    log_debug("Take_card_from_wild_deck: " + std::string(undo ? "undo" : "take") + " " +
              std::to_string(d.current_deck_card->suit) + " " + std::to_string(d.current_deck_card->rank));
    Ref<Transform> wild_place =
        d.wildCardObj ? Ref<Transform>(&d.wildCardObj->transform()) : Ref<Transform>();
    Ref<Transform> pile =
        d.target_new_card ? Ref<Transform>(&d.target_new_card->transform()) : Ref<Transform>();
    if (!undo) {
        // From the row card that was tapped, else from the board wild card.
        Ref<Transform> from = wild_take_from ? wild_take_from : wild_place;
        // Cleared once used; otherwise a later take from the board wild card would fly from an old
        // row slot.
        wild_take_from = nullptr;
        if (SpriteRenderer* g = d.ghost_card_SpriteRenderer.get())
            g->sprite = d.Assign_the_sprite_of_this_card(*d.current_deck_card);
        // The flight runs as its own routine while this one waits out the animation time, so the
        // pile's face changes only after that wait.
        start_routine(d, d.Move_to(from, pile, false));
        co_await wait_seconds(d.animation_duration);
        d.show_pile_face();
        d.current_target_deck_position += 1;
        d.Add_new_card_to_target_deck();
        co_return;
    }
    // The card that leaves flies back where it came from.
    const card_record leaving = d.previous_card;
    // Only the board wild card's record is of the wild type; anything else taken from the wild
    // deck came from the row (the pile may hold a copy of the record, so the kind tells).
    const bool from_row =
        !row_takes.empty() && leaving && leaving->card_type_selected != card_class::card_type::WildCard;
    Ref<Transform> back_to = wild_place;
    wild_card_deck* row = my_wild_card_deck.get();
    if (from_row && row) {
        const row_take& t = row_takes.back();
        // The slot may be hidden, yet its transform still marks the right place. If slot 2 of
        // three was taken, two cards remain and the flight goes back to the empty slot 2.
        if (wild_card* s = row->slot(std::min(t.slot, row->current_wild_cards)))
            back_to = Ref<Transform>(&s->transform());
    }
    if (SpriteRenderer* g = d.ghost_card_SpriteRenderer.get(); g && leaving)
        g->sprite = d.Assign_the_sprite_of_this_card(*leaving);
    start_routine(d, d.Move_to(pile, back_to, false));
    if (d.current_deck_card->is_empty()) {
        // Nothing lay under it: the pile shows no card.
        if (SpriteRenderer* p = d.target_new_card.get()) p->set_enabled(false);
    } else {
        d.show_pile_face();
    }
    co_await wait_seconds(d.animation_duration);
    if (from_row) {
        // Copied by value because pop_back destroys the entry before its fields are used. The
        // entry is dropped even when the row is gone, keeping the list in step with the undos.
        const row_take t = row_takes.back();
        row_takes.pop_back();
        if (row) row->Insert_card(t.slot, t.rank, t.joker);
    } else if (leaving && leaving->card_type_selected == card_class::card_type::WildCard) {
        if (GameObject* w = d.wildCardObj.get())
            if (auto* wc = w->get_component<WildCard>()) wc->UndoWildCard();
    }
}

// ---- the board wild card ----

WildCard::WildCard() {
    collectable_bonus_selected = bonus_type::none;
    card_suit_selected = card_suit::random;
    card_rank_selected = card_rank::random;
}

// Empty both when the store is not ready and when it does not know the product; callers show the
// fallback price in either case.
std::string WildCard::store_price() {
    PurchaseService& s = purchase_service();
    if (!s.initialized()) return {};
    const Product* p = s.product(wildcard_product_id);
    return p ? p->localized_price : std::string();
}

void WildCard::set_label(const std::string& s) {
    if (Text* t = costText.get()) t->text = s;
}

std::string WildCard::label() const {
    const Text* t = costText.get();
    return t ? t->text : std::string();
}

void WildCard::start() {
    my_face = game_object().get_component<SpriteRenderer>();
    card_type_selected = card_type::WildCard;
    PurchaseService& s = purchase_service();
    // A store that does not know the product gets the fallback price too: leaving "Free" on a
    // card that now costs money would mislead.
    live = this;
    refresh_label();
    // The callbacks hold a reference they check on each call, so a result arriving after the card
    // is gone does not reach a dead object.
    Ref<WildCard> self(this);
    listening_to_ = &s;
    // Only the purchases this card starts come back here (a coin pack goes to the shop).
    listener_ = s.add_listener({[self](const Product& p) {
                                    WildCard* w = self.get();
                                    if (!w) return;
                                    w->OnPurchaseComplete(p.id);
                                    // Finished after OnPurchaseComplete, so the card has been
                                    // granted before the transaction is closed.
                                    if (!p.transaction.empty()) purchase_service().finish(p.transaction);
                                },
                                [self](const Product& p, const std::string& reason) {
                                    if (WildCard* w = self.get()) w->OnPurchaseFail(p.id, reason);
                                },
                                [self](const Product&) {
                                    // Paid later: the board takes taps again meanwhile.
                                    if (WildCard* w = self.get()) w->end_purchase_wait();
                                }});
}

void WildCard::end_purchase_wait() {
    pop_input_layer(purchase_layer_);
    // Zeroed so a later call does not pop the same layer twice; several paths call this without
    // checking whether a purchase is pending.
    purchase_layer_ = 0;
}

void WildCard::refresh_label() {
    const std::string price = store_price();
    if (!DataManager::Data.UsedFreeWildCard)
        set_label("Free");
    else
        set_label(price.empty() ? std::string(kFallbackPrice) : price);
}

void WildCard::on_destroy() {
    end_purchase_wait();
    // Cleared only if it still points here, since another card's start may have replaced it.
    if (live == this) live = nullptr;
    PurchaseService& s = purchase_service();
    // The listener id has meaning only for the service that issued it, so it is not removed from a
    // different one.
    if (&s == listening_to_) s.remove_listener(listener_);
}

void WildCard::on_tap() {
    deck* d = deck::this_deck;
    if (!d) return;
    if (d->showing_input()) {
        // With a booster armed the tap only disarms it, as on the row.
        if (d->truth_live && d->current_bonus_selected != bonus_type::none) {
            d->Deselect_all_bonus_buttons();
            return;
        }
        // The card goes onto the pile: a pick on the board has nothing left to pair with.
        if (d->truth_live) d->DeselectCard();
        TakeWildCard();
        return;
    }
    if (DataManager::IsShowDialog() || d->game_end || d->bomb_exploded || !d->game_started) return;
    if (!d->drives_input() && !d->player_can_move) return;
    // Below the screen until its lesson slides it in.
    if (!d->wild_card_out) return;
    if (DataManager::Data.UsedFreeWildCard) {
        PurchaseService& s = purchase_service();
        if (!s.initialized()) {
            d->ShowPurchaseFailDialog();
            return;
        }
        // Reset for each attempt so that OnPurchaseFail can show its dialog once for this one.
        IAPManager::isGetPurchaseResult = false;
        end_purchase_wait();
        // The layer goes up before the purchase call, so a result delivered during that call finds
        // it in place to remove.
        purchase_layer_ = push_input_layer("wild card purchase", LayerKind::window);
        s.purchase(wildcard_product_id, &s == listening_to_ ? listener_ : 0);
        return;
    }
    // The free route: if the model refuses the input, the tutorial and the label stay as they
    // were.
    if (!d->take({model::Input::wild_card})) return;
    d->EndTutorial();
    const std::string price = store_price();
    set_label(price.empty() ? std::string(kFallbackPrice) : price);
}

void WildCard::TakeWildCard() {
    deck* d = deck::this_deck;
    if (!d) return;
    SoundManager::Instance().PlaySoundTakeWildCard();
    // Read before the flag is set below, or the free use would be treated as a purchase.
    const bool bought = DataManager::Data.UsedFreeWildCard;
    DataManager::Data.UsedFreeWildCard = true;
    DataManager::Save();
    auto rec = new_card_class();
    rec->card_type_selected = card_type::WildCard;
    // With no row slot set, the flight starts from the board wild card.
    d->wild_take_from = nullptr;
    // A bought card wipes the undo records and turns undo off, so it cannot be taken back. The
    // free one is pushed as a move, and its undo ends in UndoWildCard.
    if (bought) {
        d->clear_undo_history();
        d->bonus_uses.clear();
        d->row_takes.clear();
        d->New_current_deck_card(rec, board::last_move::take_card_from_wild_deck, false);
        d->Update_undo_button(false);
        // Bought, not played: the model reads the pile again, and nothing before it is undone.
        d->truth.history.clear();
        d->model_reread();
    } else {
        d->push_move(board::last_move::take_card_from_wild_deck, this, DataManager::Streak);
        d->New_current_deck_card(rec, board::last_move::take_card_from_wild_deck, false);
        d->Update_undo_button(true);
    }
}

// Gives the free use back and saves it, so the next tap takes the free route instead of opening a
// purchase.
void WildCard::UndoWildCard() {
    DataManager::Data.UsedFreeWildCard = false;
    DataManager::Save();
    set_label("Free");
}

void WildCard::OnPurchaseComplete(const std::string& product_id) {
    end_purchase_wait();
    if (product_id == wildcard_product_id) TakeWildCard();
}

void WildCard::OnPurchaseFail(const std::string&, const std::string& reason) {
    end_purchase_wait();
    // The first failure sets the flag, so a repeated report for the same attempt ends here without
    // a second dialog. The input layer is removed either way.
    if (IAPManager::isGetPurchaseResult) return;
    IAPManager::isGetPurchaseResult = true;
    log_info("purchase failed: " + reason);
    if (deck* d = deck::this_deck) d->ShowPurchaseFailDialog();
}
