// Which board cards can be played now, and the stalemate with its three offers once the stock is
// down to its last card and nothing plays.
//
// Under chain the move list is the rule's own adjacency test. Under the pairing rules that test
// says nothing about pairs, so the list there holds the cards a tap can remove or hit now: a
// partner of the selection, of the pile card or of another free card, a King alone under sum13,
// and the wild, knife and suit-only cases.
#include <string>
#include <vector>

#include "board/card.hpp"
#include "board/deck.hpp"
#include "platform/resources.hpp"
#include "platform/ui.hpp"
#include "profile/data_manager.hpp"
#include "rules/end_game_offer.hpp"
#include "rules/match_logic.hpp"
#include "rules/rule_faces.hpp"
#include "tutorial/tutorial_step.hpp"

using namespace pellavo;

namespace {

// Index of the MoreCard step in the profile's tutorial flags.
constexpr std::size_t kMoreCardFlag = static_cast<std::size_t>(TutorialStep::MoreCard);

}  // namespace

std::vector<int> deck::CheckAllAvaibleMoves(const card_class& target_card) {
    thread_local std::vector<rules::board_entry> entries;
    entries.clear();
    int selection_index = -1;
    const card* selected_board_card = selected_card->board_card.get();
    for (std::size_t i = 0; i < cards_on_board.size(); ++i) {
        const card* c = cards_on_board[i].get();
        if (!c) continue;
        const int index = static_cast<int>(i);
        if (c == selected_board_card) selection_index = static_cast<int>(entries.size());
        entries.push_back({index, rules::face_of(*c), static_cast<int>(c->padlock_model_selected),
                           c->current_padlock_hp, c->This_card_is_free()});
    }
    std::vector<int> out;
    const int rule = rules::rule_of(*this);
    if (!rules::is_pairing(rule)) {
        rules::chain_moves(entries, rules::face_of(target_card), rules::face_of(*selected_card), out);
    } else {
        // Asked for the selection, the pile partner is the current card; the draw asks for the
        // card it is about to cover.
        const bool for_selection = &target_card == selected_card.get() || target_card.is_empty();
        const card_class& pile = for_selection ? *current_deck_card : target_card;
        rules::pairing_moves(rule, entries, rules::face_of(*selected_card), selection_index,
                             rules::face_of(pile), out);
    }
    return out;
}

bool deck::NoAvailbleAndMinFaceUp() {
    if (!CheckAllAvaibleMoves(*selected_card).empty()) return false;
    int free_cards = 0;
    for (auto& r : cards_on_board) {
        card* c = r.get();
        if (c && c->This_card_is_free() && ++free_cards > 2) return false;
    }
    return true;
}

void deck::CheckToShowEndGame() {
    if (game_end || deck_card_left != 1) return;
    if (auto* own = game_object().get_component<SpriteRenderer>()) own->set_enabled(false);
    if (!CheckAllAvaibleMoves(*selected_card).empty()) return;

    Make_end_game_offers();
    if (EndGame* e = gameEndButton.get()) e->Show_me();
    if (EndGame* e = freeFiveCardButton.get()) e->Show_me();
    if (isShowFreeThreeCard)
        if (EndGame* e = freeThreeCardButton.get()) e->Show_me();

    if (!DataManager::Data.Tutorials[kMoreCardFlag]) {
        Ref<Image> five = freeFiveCardButton ? freeFiveCardButton->highlight : Ref<Image>();
        Ref<Image> three = freeThreeCardButton ? freeThreeCardButton->highlight : Ref<Image>();
        TriggerMoreCard(five, three);
    }
}

void deck::Hide_end_game_offers() {
    for (EndGame* e : {gameEndButton.get(), freeFiveCardButton.get(), freeThreeCardButton.get()})
        if (e) e->HideMe();
}

// The offers' buttons, made once per play scene when the scene gives none: a row at the bottom
// right of the screen, clear of the stock and the pile, below the screen's edge until shown.
void deck::Make_end_game_offers() {
    if (gameEndButton && freeFiveCardButton && freeThreeCardButton) return;
    GameObject* canvas_obj = GameObject::create("end_game_offers");
    canvas_obj->add_component<Canvas>()->sorting_order = 5;
    canvas_obj->add_component<RectTransform>()->stretch();

    struct Offer {
        const char* name;
        const char* label;
        const char* button;
        int id;
        int cards;
    };
    const Offer offers[] = {
        {"gameEndButton", "End board", "Textures/UI/button_orange", 0, 0},
        {"freeFiveCardButton", "+5 cards", "Textures/UI/button_green", 1, 4},
        {"freeThreeCardButton", "+3 cards", "Textures/UI/button_blue", 2, 2},
    };
    const float xs[] = {330, 580, 830};
    for (int k = 0; k < 3; ++k) {
        const Offer& s = offers[k];
        GameObject* b = GameObject::create(s.name, &canvas_obj->transform());
        b->add_component<RectTransform>()->place({0.5f, 0}, {0.5f, 0}, {xs[k], EndGame::kHiddenY},
                                                 {230, 100});
        auto* img = b->add_component<Image>();
        img->sprite = load_sprite(s.button);
        img->type = Image::Type::sliced;
        img->slice_border = 40;
        auto* offer = b->add_component<EndGame>();
        offer->my_id = s.id;
        auto* button = b->add_component<Button>();
        Ref<EndGame> ref(offer);
        button->add_listener([ref] {
            if (EndGame* e = ref.get()) e->Click_me();
        });

        GameObject* label = GameObject::create("label", &b->transform());
        auto* lrt = label->add_component<RectTransform>();
        lrt->anchor_min = {0, 0.45f};
        lrt->anchor_max = {1, 1};
        lrt->size_delta = {0, 0};
        auto* ltext = label->add_component<Text>();
        ltext->text = s.label;
        ltext->font_size = 30;
        ltext->bold = true;

        if (s.id == 1) {
            GameObject* price = GameObject::create("price", &b->transform());
            auto* prt = price->add_component<RectTransform>();
            prt->anchor_min = {0, 0};
            prt->anchor_max = {1, 0.5f};
            prt->size_delta = {0, 0};
            auto* ptext = price->add_component<Text>();
            ptext->font_size = 28;
            offer->text = ptext;
        } else if (s.id == 2) {
            GameObject* icon = GameObject::create("video", &b->transform());
            auto* irt = icon->add_component<RectTransform>();
            irt->anchor_min = irt->anchor_max = {0.5f, 0.25f};
            irt->size_delta = {44, 44};
            icon->add_component<Image>()->sprite = load_sprite("Textures/UI/icon_video");
        }

        for (int c = 0; c < s.cards; ++c) {
            GameObject* small = GameObject::create("card_" + std::to_string(c), &b->transform());
            auto* crt = small->add_component<RectTransform>();
            crt->place({0, 1}, {0.5f, 0}, {36, -8}, {45, 63});
            auto* cimg = small->add_component<Image>();
            cimg->sprite = card_back_sprite;
            cimg->raycast_target = false;
            offer->cards.emplace_back(crt);
        }

        // The tutorial's marker, hidden until it points at the offer.
        GameObject* mark = GameObject::create("highlight", &b->transform());
        auto* mrt = mark->add_component<RectTransform>();
        mrt->stretch();
        auto* mimg = mark->add_component<Image>();
        mimg->sprite = load_sprite("Textures/UI/selection");
        mimg->raycast_target = false;
        mark->set_active(false);
        offer->highlight = mimg;

        Ref<EndGame>& slot =
            s.id == 0 ? gameEndButton : (s.id == 1 ? freeFiveCardButton : freeThreeCardButton);
        if (!slot) slot = offer;
    }
}
