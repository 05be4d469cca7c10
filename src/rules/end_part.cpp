// The end of a board: the result screen at board start and board clear (empty until the end of
// board is built) and the out-of-moves offers that the stalemate check shows.
#include "rules/end_part.hpp"

#include <string>

#include "board/deck.hpp"
#include "platform/resources.hpp"
#include "platform/ui.hpp"
#include "rules/end_game_offer.hpp"

using namespace pellavo;

void end_part::hide_end_screen() {}
void end_part::open_end_screen() {}
void end_part::Show_end_screen(bool) {}

// What an out-of-moves offer does when tapped. Empty until the end of the board is built.
void EndGame::Click_me() {}

void end_part::hide_end_game_offers() {
    for (EndGame* e : {gameEndButton.get(), freeFiveCardButton.get(), freeThreeCardButton.get()})
        if (e) e->HideMe();
}

// The offers' buttons, made once per play scene when the scene gives none: a row at the bottom
// right of the screen, clear of the stock and the pile, below the screen's edge until shown.
void end_part::make_end_game_offers() {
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
            cimg->sprite = self().card_back_sprite;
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
