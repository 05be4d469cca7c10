// The board card: first frame, generation, images, covering, the free test, turning, reset.
#include "board/card.hpp"

#include <algorithm>
#include <cmath>

#include "board/board_sounds.hpp"
#include "board/card_drag.hpp"
#include "board/deck.hpp"
#include "model/match_logic.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/random.hpp"
#include "profile/data_manager.hpp"

using namespace pellavo;

namespace {

constexpr Vec3 kYAxis{0, 1, 0};

// How many rank draws a random card may make before the last one stands.
constexpr int kMaxRankDraws = 100;

// Compares absolute dot products, since q and -q are the same rotation; the larger value means the
// smaller angle. The test is strict, so a card exactly halfway counts as showing its back.
bool shows_face(const Quat& now, const Quat& up, const Quat& down) {
    auto dot = [](const Quat& a, const Quat& b) {
        return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    };
    return dot(now, up) > dot(now, down);
}

}  // namespace

// Runs with the card in its designed, face-up pose and leaves it lying on its back. Every start
// value must be read before the half turn, or the up and down orientations would swap.
void card::start() {
    Transform& t = transform();
    my_start_rotation = my_current_rotation = t.rotation();
    my_start_position = my_current_position = t.position();
    my_start_localScale = t.local_scale();
    start_my_rotation_up = current_my_rotation_up = t.local_rotation();

    // The half turn about the card's own y axis both yields the down orientation and puts the card
    // on its back.
    t.rotate_around_self(180.0f, kYAxis);
    start_my_rotation_down = current_my_rotation_down = t.local_rotation();

    Padlock_setup();
    Generate_me();
    board::add_card_grip(game_object());
}

void card::Start_me() { Generate_me(); }

bool card::shows_face_now() const {
    return shows_face(transform().local_rotation(), current_my_rotation_up, current_my_rotation_down);
}

// Settles suit and rank, then the picture, then builds the record. A fixed suit or rank is not
// copied from card_suit_selected or card_rank_selected here, so my_suit and my_rank must already
// hold it. Jokers, and cards without a deck, skip the draw altogether.
void card::Generate_me() {
    deck* d = deck::this_deck;
    if (joker_type_selected == joker_type::none && d) {
        card_record taken;
        const bool composed = d->useMinimumAmountOfDecksToFillBoardAndBottomDeck;
        // Every non-joker card takes one card out of the composed decks, fixed or not.
        if (composed) taken = d->PickRandomCardFromBucketDecks(false);

        // With composed decks, suit and rank both come from the one card taken, so the pair stays
        // a real card of those decks. A null card falls back to separate random draws.
        if (card_suit_selected == card_suit::random)
            my_suit = taken ? taken->suit : board_random().range(0, 4);

        if (card_rank_selected == card_rank::random) {
            if (composed && taken) {
                my_rank = taken->rank;
            } else {
                int draws = 0;
                for (;;) {
                    my_rank = board_random().range(0, rules::kRankCount);
                    if (++draws >= kMaxRankDraws) {
                        log_warning("safety_stop");
                        break;
                    }
                    // The count is tested before this card is added to it: with a limit of 2, a
                    // rank already on 2 cards is still accepted and reaches 3, while a rank on 3
                    // is drawn again.
                    if (d->card_on_board_by_rank[my_rank] <=
                        d->max_number_of_card_with_the_same_rank_on_board)
                        break;
                }
            }
            // Only randomly ranked cards are counted. The check keeps a rank from outside the grid
            // from indexing past the counters.
            if (rules::is_rank(my_rank)) d->card_on_board_by_rank[my_rank] += 1;
        }
    }

    Setup_card_appearance();

    // Built after the appearance is set up, because that step may overwrite my_suit for jokers,
    // knives and snakes, and the record must carry the final value.
    auto rec = std::make_shared<card_class>();
    rec->rank = my_rank;
    rec->suit = my_suit;
    rec->card_type_selected = card_type_selected;
    rec->collectable_bonus_selected = collectable_bonus_selected;
    rec->joker_type_selected = joker_type_selected;
    rec->board_card = Ref<card>(this);
    my = std::move(rec);
}

// Chooses the face picture from type, joker, suit and rank, and rewrites my_suit for cards that
// have no real suit. The face ends up with zero alpha, so a call on a face-up card hides its face
// picture too.
void card::Setup_card_appearance() {
    deck* d = deck::this_deck;
    if (!d) return;
    SpriteRenderer* back = my_back.get();
    SpriteRenderer* face = my_face.get();
    if (back) back->sprite = d->card_back_sprite;
    if (face) face->color.a = 0;

    auto show = [&](const Sprite& s) {
        if (face) face->sprite = s;
    };
    switch (card_type_selected) {
        case card_type::normal:
            if (back) back->sprite = d->card_back_sprite;
            switch (joker_type_selected) {
                case joker_type::none:
                    // A value outside the grid keeps whatever the face showed.
                    if (my_suit >= 0 && my_suit < 4 && rules::is_rank(my_rank))
                        show(d->face_sprite(my_suit, my_rank));
                    break;
                case joker_type::normal:
                    show(d->normal_joker);
                    // Joker suits 100 to 102 lie outside the real suits 0 to 3, so they equal none
                    // of them and still tell the three jokers apart. The rank is left alone.
                    my_suit = 100;
                    break;
                case joker_type::red:
                    show(d->red_joker);
                    my_suit = 101;
                    break;
                case joker_type::black:
                    show(d->black_joker);
                    my_suit = 102;
                    break;
            }
            break;
        case card_type::WildCard:
            show(d->wild_card_sprite);
            break;
        case card_type::KnifeCard:
            show(d->knife_card_sprite);
            // This is the suit of an empty record, but card_class::is_empty() looks only at the
            // rank, so this alone does not make the card's record count as empty.
            my_suit = -99;
            break;
        case card_type::SnakeCard:
            show(d->snake_card_sprite);
            my_suit = -99;
            break;
        case card_type::SuitOnlyCard:
            switch (my_suit) {
                case 0:
                    show(d->suite_only_club);
                    break;
                case 1:
                    show(d->suite_only_spade);
                    break;
                case 2:
                    show(d->suite_only_diamond);
                    break;
                case 3:
                    show(d->suite_only_heart);
                    break;
                default:
                    break;
            }
            break;
    }
}

// Repaints the card and then its obstacle. It does not rebuild the record in `my`, so a changed
// type or suit does not reach the record through this call.
void card::Update_card_appearance() {
    Setup_card_appearance();
    deck* d = deck::this_deck;
    if (!d) return;
    Sprite s;
    switch (padlock_model_selected) {
        case padlock_model::none:
            return;
        case padlock_model::web:
            s = d->web_padlock_sprite;
            break;
        case padlock_model::bomb:
            s = d->bomb_padlock_sprite;
            break;
        case padlock_model::up:
            s = d->up_padlock_sprite;
            break;
        case padlock_model::down:
            s = d->down_padlock_sprite;
            break;
    }
    if (auto* f = padlock_front.get()) f->sprite = s;
    if (auto* b = padlock_back.get()) b->sprite = s;
}

// Collects what lies on this card by probing small circles at the overlap points and one big
// circle at the centre. Smaller z is nearer the top: for a card at z 0.5, a hit at 0.4 covers it
// and one at 0.6 means it is not a bottom card. Hits at equal z, the card itself included, count
// as neither.
void card::Find_cards_over_me() {
    const float my_z = transform().position().z;
    card_transform_list found;
    bool bottom = true;
    auto walk = [&](const std::vector<Collider2D*>& hits) {
        for (Collider2D* c : hits) {
            Transform& other = c->game_object().transform();
            const float z = other.position().z;
            if (z < my_z) {
                Ref<Transform> r(&other);
                // The circles can overlap and report the same object more than once, so each cover
                // is stored a single time.
                if (std::find(found.begin(), found.end(), r) == found.end()) found.push_back(r);
            } else if (z > my_z) {
                bottom = false;
            }
        }
    };
    for (const auto& point : overlap_small)
        if (Transform* p = point.get()) walk(overlap_circle_all(p->position().xy(), small_radius));
    walk(overlap_circle_all(transform().position().xy(), big_radius));

    this_is_a_bottom_card = bottom;
    deck* d = deck::this_deck;
    // Until the game starts, each search also sets the dealt covering that
    // Restore_original_position() brings back. Later searches, as after a move of cards, must
    // leave that list alone.
    if (!d || !d->game_started) {
        start_cards_over_me = found;
        current_cards_over_me = std::move(found);
    } else {
        current_cards_over_me = std::move(found);
    }
}

// Covers that are destroyed or inactive no longer block, so the list needs no edit when a card
// goes. A cover that is spinning out is still active and keeps blocking until its spin ends.
bool card::This_card_is_free() const {
    if (leaving || !game_object().active_in_hierarchy()) return false;
    for (const auto& r : current_cards_over_me) {
        Transform* t = r.get();
        if (t && t->game_object().active_in_hierarchy()) return false;
    }
    return true;
}

void card::Start_routine(Routine r) { start_routine(*this, std::move(r)); }

// Brings the card's side in line with its covering: free cards turn up, covered ones turn down,
// and the two face-up flags override both.
void card::Turn_this_card() {
    if (leaving) return;  // spinning out: a board refresh must not turn it face down
    deck* d = deck::this_deck;
    const bool started = d && d->game_started;
    if (d && !started &&
        d->distribute_card_metod_for_turn_up_a_covered_card ==
            deck::distribute_card_metod::random_roll_for_each_card) {
        // With a chance of 30, a roll of 30 or less turns the card up. Each call before the start
        // rolls again, but a success sticks until Reset_me() clears it.
        if (board_random().range(1, 100) <= d->chance_of_turn_up_a_covered_card_at_start)
            causal_face_up = true;
    }

    if (always_face_up || causal_face_up) {
        face_up = true;
        Start_routine(Rotate_me(current_my_rotation_up));
        return;
    }

    const bool free = This_card_is_free();
    // Sounds only when the state changes, so repeated refreshes of an unchanged card stay silent.
    if (face_up != free) board_sounds::new_deck();
    face_up = free;

    if (free) {
        Start_routine(Rotate_me(current_my_rotation_up));
        return;
    }
    // Covered: turn it to its back if it shows its face. The face test compares with both
    // orientations, so a card turned 180 degrees about z is still told apart.
    Transform& t = transform();
    if (shows_face(t.local_rotation(), current_my_rotation_up, current_my_rotation_down)) {
        if (started) {
            Start_routine(Rotate_me(current_my_rotation_down));
        } else {
            // Before the start the card flips at once, without a routine, and the down orientation
            // is read back from the pose it lands in.
            t.rotate_around_self(180.0f, kYAxis);
            current_my_rotation_down = t.local_rotation();
        }
    }
}

void card::Restore_original_position() {
    deck* d = deck::this_deck;
    if (!d || !d->game_started) return;
    log_debug(game_object().name() + " Restore_original_position()");
    Transform& t = transform();
    t.set_rotation(my_start_rotation);
    t.set_position(my_start_position);
    t.set_local_scale(my_start_localScale);
    // The local rotation is set last because it replaces the world rotation given above. The up
    // orientation and covering return with it, since a shuffle or a new search may have changed
    // them.
    t.set_local_rotation(start_my_rotation_up);
    current_my_rotation_up = start_my_rotation_up;
    current_cards_over_me = start_cards_over_me;
}

// Returns the card to its dealt state, face down. Rotation and scale are set again here because
// Restore_original_position() does nothing before the game starts.
void card::Reset_me() {
    Restore_original_position();
    Padlock_setup();
    Transform& t = transform();
    t.set_rotation(my_start_rotation);
    t.set_local_scale(my_start_localScale);
    game_object().set_active(true);
    leaving = false;
    shuffle_me = false;
    if (!always_face_up) {
        face_up = false;
        causal_face_up = false;
    }
    // Wild or joker status gained by chance is dropped, while one given by the design has no
    // casual flag and stays.
    if (casual_wild) {
        casual_wild = false;
        card_type_selected = card_type::normal;
    }
    if (casual_joker) {
        casual_joker = false;
        joker_type_selected = joker_type::none;
    }
    // Must come after set_rotation(), which would otherwise leave the card in its face-up start
    // pose. Even an always-face-up card lies on its back until Turn_this_card() runs.
    t.set_local_rotation(start_my_rotation_down);
}

void card::update() {
    if (padlock_model_selected != padlock_model::bomb) return;
    if (DataManager::IsShowDialog() || !This_card_is_free()) return;
    bomb_countdown_step();
}

// The member-wise copy would share the record and the running sequences with the original, so the
// record is duplicated and the sequences are dropped. The new record's board_card still names the
// original until remap() runs.
std::unique_ptr<Component> card::clone() const {
    auto c = std::make_unique<card>(*this);
    if (my) c->my = std::make_shared<card_class>(*my);
    c->deal_sequence_.reset();
    c->bombAnim.reset();
    return c;
}

namespace {

template <typename T>
void remap_ref(Ref<T>& r, const std::function<GameObject*(GameObject*)>& map) {
    // Follows the reference to its owner's counterpart and takes the component of the same type
    // there. An owner with no counterpart, or mapped to itself, keeps the old reference.
    T* old = r.get();
    if (!old) return;
    GameObject* g = map(&old->game_object());
    if (!g || g == &old->game_object()) return;
    if constexpr (std::is_same_v<T, Transform>)
        r = Ref<T>(&g->transform());
    else
        r = Ref<T>(g->get_component<T>());
}

void remap_list(card_transform_list& list, const std::function<GameObject*(GameObject*)>& map) {
    for (auto& r : list) remap_ref(r, map);
}

}  // namespace

// Completes clone(): the copied references still point into the original's objects, and here they
// move to the copy's own parts, overlap points and covering cards.
void card::remap(const std::function<GameObject*(GameObject*)>& map) {
    remap_ref(my_face, map);
    remap_ref(my_back, map);
    remap_ref(padlock_front, map);
    remap_ref(padlock_front_text, map);
    remap_ref(padlock_back, map);
    remap_ref(padlock_back_text, map);
    remap_ref(padlockBomb, map);
    remap_ref(padlockRope, map);
    if (GameObject* g = padlockCanvas.get()) padlockCanvas = Ref<GameObject>(map(g));
    for (auto& p : overlap_small) remap_ref(p, map);
    remap_list(start_cards_over_me, map);
    remap_list(current_cards_over_me, map);
    remap_list(temp_current_cards_over_me, map);
    if (my) my->board_card = Ref<card>(this);
}
