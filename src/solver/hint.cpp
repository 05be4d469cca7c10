#include "solver/hint.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "board/card.hpp"
#include "board/deck.hpp"
#include "platform/resources.hpp"
#include "platform/tween.hpp"

using namespace pellavo;

namespace solver {

namespace {

constexpr const char* kMarkerName = "hint_marker";
constexpr float kMarkerSize = 2.6f;
constexpr float kMarkerSeconds = 2.5f;

void place_marker(deck& d, Vec3 at) {
    Transform* parent = d.transform().parent();
    // Walking from the last child down keeps the remaining indexes right even if a destroyed child
    // leaves the list at once.
    if (parent)
        for (int i = parent->child_count() - 1; i >= 0; --i)
            if (parent->child(i)->game_object().name() == kMarkerName)
                GameObject::destroy(&parent->child(i)->game_object());
    GameObject* g = GameObject::create(kMarkerName, parent);
    g->transform().set_position(at + Vec3{0, 0, -0.6f});
    auto* sr = g->add_component<SpriteRenderer>();
    sr->sprite = load_sprite("Textures/UI/badge_count");
    sr->size = {kMarkerSize, kMarkerSize};
    sr->color = Color{1.0f, 0.85f, 0.2f, 0.55f};
    sr->sorting_order = 40;
    // A short pulse, then the ring goes by itself.
    auto seq = tween::sequence();
    // Four loops of 0.625 s fill the 2.5 s. Yoyo turns every second loop round, so the ring grows
    // and shrinks twice.
    seq->append(tween::scale(g->transform(), Vec3{1.15f, 1.15f, 1}, kMarkerSeconds / 4)
                    ->set_loops(4, LoopType::Yoyo)
                    .shared_from_this());
    // A later hint may have removed this ring already, so the callback holds a Ref and tests it.
    Ref<GameObject> ref(g);
    seq->on_complete([ref] {
        if (GameObject* o = ref.get()) GameObject::destroy(o);
    });
    seq->set_target(g);
}

// Where the tap lands: a card, the pile, the stock (the board controller), a booster button, the
// board wild card or a card of the wild-card row.
Vec3 where(deck& d, const Tap& t) {
    Vec3 at = d.transform().position();
    switch (t.kind) {
        case Tap::card:
            if (card* c = d.GetCardByIndex(t.index)) at = c->transform().position();
            break;
        case Tap::pile:
            if (SpriteRenderer* p = d.target_new_card.get()) at = p->transform().position();
            break;
        case Tap::bonus:
            if (t.index >= 0 && static_cast<std::size_t>(t.index) < d.bonus_button_script.size())
                if (bonus_button* b = d.bonus_button_script[static_cast<std::size_t>(t.index)].get()) {
                    if (auto* rt = b->game_object().get_component<RectTransform>())
                        at = rt->world_center();
                    else
                        at = b->transform().position();
                }
            break;
        case Tap::wild_card:
            if (GameObject* w = d.wildCardObj.get()) at = w->transform().position();
            break;
        case Tap::wild_row:
            if (wild_card_deck* row = d.my_wild_card_deck.get())
                if (wild_card* w = row->slot(t.index)) at = w->transform().position();
            break;
        case Tap::stock:
        case Tap::undo:
            break;
    }
    return at;
}

// Whether a tap spent the standing pick, marked pile or armed booster on the board (a pair, a hit,
// a card destroyed), rather than dropping it or picking another card.
bool spends(const model::Events& e) {
    for (const model::Event& ev : e.list) switch (ev.kind) {
            case model::Event::pair_removed:
            case model::Event::king_removed:
            case model::Event::web_hit:
            case model::Event::bomb_hit:
            case model::Event::played:
            case model::Event::destroyed:
            case model::Event::booster_used:
                return true;
            default:
                break;
        }
    return false;
}

Budget share(const Budget& b, int parts) {
    Budget s = b;
    s.nodes = b.nodes / parts;
    s.ms = b.ms / parts;
    return s;
}

}  // namespace

HintResult next_tap(deck& d, const Budget& budget) {
    HintResult h;
    const Position dropped = from_live(d);
    // An ended board has no next move; neither has a cleared one whose end is still landing,
    // and a "no line" message there would cover the result.
    if (d.game_end || dropped.won()) {
        h.ended = true;
        return h;
    }
    Budget rest = budget;
    if (!dropped.prefix.empty()) {
        // A pick, a marked pile or an armed booster stands: a line that spends it comes first, so
        // the hint goes on from what the player has begun instead of undoing it.
        const Position now = as_it_stands(d);
        std::vector<std::pair<Tap, Position>> spending;
        for (int i = -1; i < static_cast<int>(now.board.cards.size()); ++i) {
            const Tap t = i < 0 ? Tap{Tap::pile, -1} : Tap{Tap::card, i};
            Position after = now;
            model::Events ev;
            if (play_tap(after, t, &ev) != model::Refusal::none || !spends(ev)) continue;
            spending.emplace_back(t, std::move(after));
        }
        const Budget each = share(share(budget, 2), std::max<int>(1, static_cast<int>(spending.size())));
        for (auto& [t, after] : spending) {
            const bool over = after.won();
            const Result r = over ? Result{Verdict::won, {}, 0, 0} : solve(dropping(std::move(after)), each);
            rest.nodes -= r.nodes;
            rest.ms -= r.ms;
            if (r.verdict == Verdict::won) {
                h.found = true;
                h.tap = t;
                h.verdict = Verdict::won;
                return h;
            }
        }
    }
    const Result r = solve(dropped, rest);
    h.verdict = r.verdict;
    if (r.verdict == Verdict::won && !r.line.empty()) {
        h.found = true;
        h.tap = r.line.front();
        // A line that drops the pick (or disarms the booster) only to take it again goes on from
        // the board as it stands: name the tap after the two (playing on spends two taps' time
        // less on the bombs than the line).
        const std::size_t n = dropped.prefix.size();
        if (n == 1 && dropped.prefix[0].kind != Tap::pile && r.line.size() > 2 && r.line[1] == r.line[0])
            h.tap = r.line[2];
    }
    return h;
}

HintResult show_hint(deck& d) {
    Budget b;
    b.nodes = kHintBudgetNodes;
    const HintResult h = next_tap(d, b);
    if (h.ended) return h;
    if (!h.found) {
        d.show_message("Hint", "No winning line found from here.");
        return h;
    }
    place_marker(d, where(d, h.tap));
    return h;
}

}  // namespace solver
