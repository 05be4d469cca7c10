// The pointer's drag through the protocol: the menu's list and the board's cards alike, as a
// press, moves and a release (or a press held for the next request).
#include "board/drag_automation.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "board/card_drag.hpp"
#include "board/deck.hpp"
#include "platform/automation.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/input_router.hpp"
#include "platform/ui.hpp"

using namespace pellavo;

namespace board {

namespace {

// Reads a field as a point in reference-screen units and throws std::invalid_argument for anything
// but an array of exactly two numbers. The tests run left to right, so the elements are indexed
// only once the value is known to be an array of size two.
Vec2 json_point(const Json& req, const char* field) {
    if (!req.contains(field) || !req[field].is_array() || req[field].size() != 2 ||
        !req[field][0].is_number() || !req[field][1].is_number())
        throw std::invalid_argument(std::string("field '") + field + "' must be [x, y]");
    Vec2 p{req[field][0].get<float>(), req[field][1].get<float>()};
    // The range test is negated so that a NaN, which fails every comparison, is refused as well.
    // Points exactly on an edge are accepted.
    if (!(p.x >= 0 && p.x <= Camera::kReferenceWidth && p.y >= 0 && p.y <= Camera::kReferenceHeight))
        throw std::invalid_argument(std::string("field '") + field + "' is off the 1920 x 1080 screen");
    return p;
}

// A board card's or the pile's centre on the reference screen.
Vec2 board_point(const Json& spec, const char* field) {
    deck* d = deck::this_deck;
    if (!d)
        throw std::invalid_argument(std::string("field '") + field + "' names the board, and there is none");
    GameObject* g = nullptr;
    // A "pile" without its sprite leaves g null, and the visibility check further down reports it.
    if (spec.is_string() && spec.get<std::string>() == "pile") {
        if (SpriteRenderer* pile = d->target_new_card.get()) g = &pile->game_object();
    } else {
        // A spec of another shape is looked up as index -1. This relies on GetCardByIndex
        // answering null for -1, so that a malformed spec ends in the same message as an index
        // without a card.
        const int index = spec.is_object() && spec.contains("card") && spec["card"].is_number_integer()
                              ? spec["card"].get<int>()
                              : -1;
        card* c = d->GetCardByIndex(index);
        if (!c)
            throw std::invalid_argument(std::string("field '") + field +
                                        "' must be [x, y], \"pile\" or {\"card\": a board card index}");
        g = &c->game_object();
    }
    if (!g || !g->active_in_hierarchy())
        throw std::invalid_argument(std::string("field '") + field +
                                    "' names an object that is not on screen");
    return main_camera().world_to_screen(g->transform().position().xy());
}

// Takes an array as a screen point and hands anything else to board_point. The field is indexed
// without a check, so the caller must first make sure it is there.
Vec2 drag_point(const Json& req, const char* field) {
    const Json& v = req[field];
    return v.is_array() ? json_point(req, field) : board_point(v, field);
}

Json drop_target_json(const board::drop_target& t) {
    switch (t.what) {
        case board::drop_target::kind::pile:
            return "pile";
        case board::drop_target::kind::card:
            return t.card;
        case board::drop_target::kind::none:
            break;
    }
    return nullptr;
}

}  // namespace

void register_drag_command() {
    register_command("drag", [](const Json& req) {
        // A drag left held goes on from where the pointer is; a new one starts at `from` or a card.
        const bool held = input().pointer_down;
        // Exactly one source of the start point is allowed: the held pointer, `from` or `card`.
        // The checks below refuse each other combination before the pointer is touched.
        const bool starts = req.contains("from") || req.contains("card");
        if (held && starts) throw std::invalid_argument("a drag is held: give no 'from' or 'card'");
        if (!held && !starts) throw std::invalid_argument("field 'from' (or 'card') is missing");
        if (req.contains("from") && req.contains("card"))
            throw std::invalid_argument("give 'from' or 'card', not both");
        if (!req.contains("to")) throw std::invalid_argument("field 'to' is missing");
        // The bare index in `card` is wrapped into the {"card": n} form board_point reads. `from`
        // takes only [x, y], while `to` also takes a card or "pile".
        const Vec2 from = held                   ? input().pointer_position
                          : req.contains("card") ? board_point(Json{{"card", req["card"]}}, "card")
                                                 : json_point(req, "from");
        const Vec2 to = drag_point(req, "to");
        const double seconds = json_number_or(req, "seconds", 0.3);
        if (!(seconds >= 0 && seconds <= 10))
            throw std::invalid_argument("drag: field 'seconds' must be 0 to 10");
        const bool hold = req.value("hold", false);
        // At least one move frame runs, so `seconds` of 0 still brings the pointer to `to`.
        const int frames = std::max(1, static_cast<int>(std::ceil(seconds / kFixedStep)));
        Json out{{"ok", true}};
        card_drag* drag = card_drag::in_scene();
        // Read before any step, so that a carry begun in an earlier request is still reported if
        // it ends during this one's moves.
        const bool was_carrying = drag && drag->carried() >= 0;
        if (!held) {
            // What a press there meets: a layer in the way answers for the router.
            if (const InputLayerInfo* top = top_modal_layer()) out["layer"] = top->name;
            input_pointer_down(from);
            // The press gets a frame of its own, so the scene handles it at `from` before the
            // pointer moves.
            Engine::step(kFixedStep);
        }
        for (int i = 1; i <= frames; ++i) {
            // u ends at exactly 1: with 4 frames it is 0.25, 0.5, 0.75 and 1, so x goes from 100
            // to 300 by way of 150, 200 and 250.
            const float u = static_cast<float>(i) / frames;
            input_pointer_move(from + (to - from) * u);
            Engine::step(kFixedStep);
        }
        // Taken before the release, which may end the carry and lose the index.
        const int carried = drag ? drag->carried() : -1;
        if (carried >= 0) out["picked_up"] = carried;
        if (!hold) {
            input_pointer_up(to);
            Engine::step(kFixedStep);
        }
        // Counts the engine steps taken: 18 move frames make 20 with a press and a release, and
        // stay 18 when a held drag is continued and held again.
        out["frames"] = frames + (held ? 0 : 1) + (hold ? 0 : 1);
        out["held"] = hold;
        if (drag && drag->carried() >= 0) out["carrying"] = drag->carried();
        // A carry that ended in this request: where it landed (null: nowhere) and whether the card
        // went back to its place.
        if (drag && (carried >= 0 || was_carrying) && drag->carried() < 0)
            out["drop"] = {{"on", drop_target_json(drag->last_drop().on)},
                           {"back", drag->last_drop().put_back}};
        return out;
    });
}

}  // namespace board
