#include "solver/hint.hpp"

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
    seq->append(tween::scale(g->transform(), Vec3{1.15f, 1.15f, 1}, kMarkerSeconds / 4)
                    ->set_loops(4, LoopType::Yoyo)
                    .shared_from_this());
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

}  // namespace

HintResult show_hint(deck& d) {
    HintResult h;
    const Position start = from_live(d);
    // An ended board has no next move; neither has a cleared one whose end is still landing,
    // and a "no line" message there would cover the result.
    if (d.game_end || start.won()) {
        h.ended = true;
        return h;
    }
    Budget b;
    b.nodes = kHintBudgetNodes;
    const Result r = solve(start, b);
    h.verdict = r.verdict;
    if (r.verdict != Verdict::won || r.line.empty()) {
        d.show_message("Hint", "No winning line found from here.");
        return h;
    }
    h.found = true;
    h.tap = r.line.front();
    place_marker(d, where(d, h.tap));
    return h;
}

}  // namespace solver
