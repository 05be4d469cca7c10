/*
 * Publishes the running tutorial as a section of the automation state and carries boot's done
 * flags from a request into the profile. The state is read through deck::this_deck at each call,
 * so it follows the live board and is null without one. At boot the check has to come before the
 * apply: the check throws and changes nothing, while the apply writes straight into the profile.
 */
#include "tutorial/tutorial_automation.hpp"

#include <cstddef>
#include <stdexcept>
#include <string>

#include "board/deck.hpp"
#include "frontend/play_scene_script.hpp"
#include "profile/data_manager.hpp"
#include "tutorial/tutorial_script.hpp"

using namespace pellavo;

namespace tutorial {

namespace {

const char* step_name(TutorialStep s) {
    static const char* const names[] = {"None", "Undo", "MoreCard",   "HowToPlay", "HowToWin", "FlipDeck",
                                        "Wild", "Web",  "SnakeKnife", "Bomb",      "Up",       "Down"};
    const auto i = static_cast<std::size_t>(s);
    // A value past the table, such as 12, gives "?"; a negative one turns into a huge size_t and
    // does the same.
    return i < std::size(names) ? names[i] : "?";
}

bool shown(const Ref<Image>& img) { return img && img->game_object().active_self(); }

// Compares the marker's parent by address with the stock, the wild card and the cards in turn. A
// card gives its index, the other two a fixed word, anything else its object's name; no marker or
// no parent gives null.
Json marker_place(deck& d, const GameObject* marker) {
    const Transform* parent = marker ? marker->transform().parent() : nullptr;
    if (!parent) return nullptr;
    const GameObject* owner = &parent->game_object();
    if (owner == &d.game_object()) return "stock";
    if (owner == d.wildCardObj.get()) return "wild_card";
    for (std::size_t i = 0; i < d.cards_on_board.size(); ++i)
        if (d.cards_on_board[i] && &d.cards_on_board[i]->game_object() == owner) return static_cast<int>(i);
    return owner->name();
}

Json tutorial_state() {
    deck* d = deck::this_deck;
    const TutorialScript* t = d ? d->tutorialScript.get() : nullptr;
    if (!t) return nullptr;
    Json marked = Json::array();
    for (std::size_t i = 0; i < d->cards_on_board.size(); ++i) {
        const card* c = d->cards_on_board[i].get();
        // Inactive cards are left out even if their flag is still set. The numbers are indices
        // into cards_on_board.
        if (c && c->game_object().active_self() && c->isTutorialHighlight)
            marked.push_back(static_cast<int>(i));
    }
    Json markers = Json::array();
    for (const auto& m : t->markers())
        if (const GameObject* g = m.get()) markers.push_back(marker_place(*d, g));
    const auto* scene = d->game_object().get_component<frontend::PlaySceneScript>();
    Json offers = Json::array();
    // Two entries, for offers 1 and 2 in that order; an offer without an image reads false.
    for (int id : {1, 2}) offers.push_back(shown(d->offer_highlight(id)));
    return Json{{"step", step_name(t->TutorialIndex)},
                {"text", t->tutorialText ? Json(t->tutorialText->text) : Json(nullptr)},
                {"bar_y", t->tutorialBar ? Json(t->tutorialBar->anchored_position.y) : Json(nullptr)},
                {"ready", scene && scene->ReadyForCheckTutorial},
                {"marked", std::move(marked)},
                {"markers", std::move(markers)},
                {"undo_highlight", shown(t->highlightUndo)},
                {"offer_highlights", std::move(offers)}};
}

}  // namespace

void register_tutorial_automation() { register_state_section("tutorial", tutorial_state); }

void check_boot_tutorials(const Json& request) {
    if (!request.contains("tutorials")) return;
    const Json& flags = request["tutorials"];
    const std::size_t n = DataManager::Data.Tutorials.size();
    if (!flags.is_array() || flags.size() != n)
        throw std::invalid_argument("field 'tutorials' must be an array of " + std::to_string(n) +
                                    " booleans");
    for (std::size_t i = 0; i < n; ++i)
        if (!flags[i].is_boolean())
            throw std::invalid_argument("field 'tutorials' item " + std::to_string(i) +
                                        " must be true or false");
    if (!request.contains("level") && !request.contains("scene"))
        throw std::invalid_argument(
            "field 'tutorials' needs 'level' or 'scene' (the launcher reads the profile later)");
}

void apply_boot_tutorials(const Json& request) {
    if (!request.contains("tutorials")) return;
    const Json& flags = request["tutorials"];
    // Bounded by both sizes. get<bool> throws on an item that is not a boolean, which the check
    // has ruled out by then.
    for (std::size_t i = 0; i < DataManager::Data.Tutorials.size() && i < flags.size(); ++i)
        DataManager::Data.Tutorials[i] = flags[i].get<bool>();
}

}  // namespace tutorial
