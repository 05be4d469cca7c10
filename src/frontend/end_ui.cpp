// The end of the board's screen objects, made once per play scene when the scene gives none:
// the three offers, the result dialog and the message dialog.
#include <string>

#include "board/deck.hpp"
#include "frontend/end_game_offer.hpp"
#include "frontend/end_screen.hpp"
#include "frontend/flow_dialog.hpp"
#include "platform/resources.hpp"
#include "platform/ui.hpp"
#include "rules/end_part.hpp"

using namespace pellavo;

namespace {

// Over the play screen and the offers, under the opening circle.
constexpr int kDialogCanvasOrder = 10;
const Color kGold = Color::rgb8(255, 216, 110);
const Color kInk = Color::rgb8(70, 46, 24);
// With alpha 0 the backdrop starts fully clear; nothing here darkens it.
const Color kBackdrop = Color(0.02f, 0.03f, 0.05f, 0);

GameObject* child(GameObject* parent, const std::string& name) {
    return GameObject::create(name, &parent->transform());
}

// `pos` runs from the anchor point in the parent to the pivot of the rectangle, with y upwards.
// The title's anchor and pivot {0.5, 1} with pos {0, -48} put its top edge 48 under the panel's
// top.
RectTransform* place(GameObject* g, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto* rt = g->add_component<RectTransform>();
    rt->place(anchor, pivot, pos, size);
    return rt;
}

Text* add_text(GameObject* g, float size, bool bold, Color color, Color outline = Color::clear()) {
    auto* t = g->add_component<Text>();
    t->font_size = size;
    t->bold = bold;
    t->color = color;
    t->outline = outline;
    return t;
}

// Sliced drawing keeps the corners, `border` wide, at their size while the middle stretches, so
// one sprite serves panels and buttons of different sizes.
Image* add_panel(GameObject* g, const char* sprite, float border) {
    auto* img = g->add_component<Image>();
    img->sprite = load_sprite(sprite);
    img->type = Image::Type::sliced;
    img->slice_border = border;
    return img;
}

// A full-screen canvas with a dimming backdrop (which takes the taps that miss the dialog) and
// the dialog's rectangle in its middle; both start hidden.
struct dialog_objects {
    // Holds the backdrop and, as its child, the dialog; switching this object on or off shows or
    // hides both.
    GameObject* panel;
    RectTransform* dialog;
};
// Local to this file and apart from frontend::make_dialog: it adds no title, text or DialogInfo,
// which make_end_screen supplies itself.
dialog_objects make_dialog(const char* name, Vec2 size) {
    GameObject* canvas = GameObject::create(name);
    canvas->add_component<Canvas>()->sorting_order = kDialogCanvasOrder;
    canvas->add_component<RectTransform>()->stretch();
    GameObject* panel = child(canvas, "modelPanel");
    panel->add_component<RectTransform>()->stretch();
    panel->add_component<Image>()->color = kBackdrop;
    GameObject* dlg = child(panel, "dialog");
    RectTransform* rt = place(dlg, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    add_panel(dlg, "Textures/UI/panel", 60);
    // Only the panel is switched off. The canvas above it stays active, so activating the panel is
    // enough to bring the dialog up.
    panel->set_active(false);
    return {panel, rt};
}

// A labelled button that runs `on_click` on a tap.
GameObject* make_button(GameObject* parent, const std::string& name, const char* sprite,
                        const std::string& label, Vec2 pos, std::function<void()> on_click) {
    GameObject* b = child(parent, name);
    place(b, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, {250, 96});
    add_panel(b, sprite, 40);
    b->add_component<Button>()->add_listener(std::move(on_click));
    GameObject* l = child(b, "label");
    l->add_component<RectTransform>()->stretch();
    add_text(l, 36, true, Color::white(), Color(0, 0, 0, 0.45f))->text = label;
    return b;
}

}  // namespace

void end_part::make_end_screen() {
    // A result dialog that is already set is kept, which also makes a second call harmless: no
    // second canvas is built.
    if (my_end_screen) return;
    const dialog_objects o = make_dialog("end_screen", {820, 640});
    GameObject* dlg = &o.dialog->game_object();
    // The component sits on the panel itself, so showing() asks about the same object that carries
    // it.
    auto* es = o.panel->add_component<end_screen>();
    es->modelPanel = Ref<GameObject>(o.panel);
    es->dialog = Ref<RectTransform>(o.dialog);

    GameObject* title = child(dlg, "end_screen_name");
    place(title, {0.5f, 1}, {0.5f, 1}, {0, -48}, {720, 100});
    es->end_screen_name = add_text(title, 78, true, kGold, Color(0.25f, 0.12f, 0.02f, 0.9f));

    GameObject* stars = child(dlg, "tree_star_element");
    place(stars, {0.5f, 1}, {0.5f, 1}, {0, -150}, {300, 80});
    for (int i = 0; i < 3; ++i) {
        GameObject* s = child(stars, "star_" + std::to_string(i));
        place(s, {0.5f, 0.5f}, {0.5f, 0.5f}, {static_cast<float>(i - 1) * 96.0f, 0}, {80, 80});
        s->add_component<Image>()->sprite = load_sprite("Textures/UI/star");
    }
    stars->set_active(false);

    // The lines: saved cards (or, on a loss, a spacer of the same height), bonus, total.
    auto line = [&](const char* holder, const char* text_name, float y, float size, Color color,
                    Ref<Text>& out) {
        // The holder and its text are separate objects: the returned holder is what
        // UpdateFinalInfo shows or hides, while the Text handed out through `out` receives the
        // string.
        GameObject* h = child(dlg, holder);
        place(h, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {700, 70});
        GameObject* t = child(h, text_name);
        t->add_component<RectTransform>()->stretch();
        out = Ref<Text>(add_text(t, size, true, color));
        return h;
    };
    Ref<Text> saved, bonus;
    es->card_count = Ref<GameObject>(line("card_count", "card_saved", 110, 44, kInk, saved));
    es->card_saved = saved;
    // The spacer has the place and size of the card_count line. UpdateFinalInfo shows one and
    // hides the other, so they never appear together after it has run.
    GameObject* space = child(dlg, "space");
    place(space, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 110}, {700, 70});
    es->space = Ref<GameObject>(space);
    es->levelBonus = Ref<GameObject>(line("levelBonus", "levelBonusText", 40, 44, kInk, bonus));
    es->levelBonusText = bonus;
    GameObject* total_line = child(dlg, "final_score");
    // Measured from the panel's centre, the saved line covers y 75 to 145, the bonus 5 to 75, this
    // total -105 to -15 and the buttons -248 to -152, all inside the panel's -320 to 320.
    place(total_line, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {700, 90});
    es->final_score = Ref<Text>(add_text(total_line, 62, true, kGold, Color(0.25f, 0.12f, 0.02f, 0.9f)));

    // The click handlers keep a handle and look the deck up at each tap, so a tap after the deck
    // has gone does nothing.
    deck_handle board(&self());
    auto on = [board](void (navigation_part::*op)()) {
        // Turns a navigation_part method into a click handler. The method pointer is stored by
        // value and called on the deck's navigation_part side once the handle has given a deck.
        return [board, op] {
            if (deck* d = board.get()) (static_cast<navigation_part&>(*d).*op)();
        };
    };
    // At 250 wide, buttons at -150 and 150 leave a gap of 50 between them. Retry shares Replay's
    // place and Quit shares Continue's, which works because End_screen_type shows only one pair.
    constexpr float kButtonsY = -200, kLeft = -150, kRight = 150;
    es->replay_button = Ref<GameObject>(make_button(dlg, "replay_button", "Textures/UI/button_blue", "Replay",
                                                    {kLeft, kButtonsY}, on(&navigation_part::Replay)));
    es->continue_button =
        Ref<GameObject>(make_button(dlg, "continue_button", "Textures/UI/button_green", "Continue",
                                    {kRight, kButtonsY}, on(&navigation_part::Go_to_next_board)));
    es->retry_button = Ref<GameObject>(make_button(dlg, "retry_button", "Textures/UI/button_orange", "Retry",
                                                   {kLeft, kButtonsY}, on(&navigation_part::Retry)));
    es->quit_button = Ref<GameObject>(make_button(dlg, "quit_button", "Textures/UI/button_grey", "Quit",
                                                  {kRight, kButtonsY}, on(&navigation_part::Quit)));

    // The coins fly to the play screen's coin counter; a screen without one gets a coin icon of
    // the dialog's own in the same corner.
    GameObject* coin = GameObject::find("hud/leftMenuTop/coins/coin");
    if (!coin) coin = GameObject::find("hud/coins/coin");
    if (coin) es->iconGold = Ref<RectTransform>(coin->get_component<RectTransform>());
    // Testing the ref and not `coin` covers two cases: no coin was found, or the one found has no
    // RectTransform. FlyCoins gives up without a target, so one is made here.
    if (!es->iconGold) {
        GameObject* icon = child(o.panel, "iconGold");
        es->iconGold = Ref<RectTransform>(place(icon, {0, 1}, {0.5f, 0.5f}, {70, -58}, {84, 84}));
        icon->add_component<Image>()->sprite = load_sprite("Textures/UI/coin");
    }
    GameObject* fly = child(o.panel, "flyGold");
    place(fly, {0, 0}, {0.5f, 0.5f}, {0, 0}, {56, 56});
    auto* fly_img = fly->add_component<Image>();
    fly_img->sprite = load_sprite("Textures/UI/coin");
    fly_img->preserve_aspect = true;
    // The coins in flight are copies of this template; with this off they do not take taps meant
    // for the buttons under them.
    fly_img->raycast_target = false;
    fly->set_active(false);
    es->flyGold = Ref<GameObject>(fly);

    my_end_screen = Ref<end_screen>(es);
    // Keys and automation: Enter presses Continue on a win and Retry on a loss (set per result),
    // Escape cancels a loss that may be cancelled.
    auto* info = o.dialog->game_object().add_component<frontend::DialogInfo>();
    // `main` is not set here: End_screen_type writes "continue" or "retry" into it for each
    // result, so the button names below must keep those spellings.
    info->name = "result";
    info->title = es->end_screen_name;
    info->buttons = {{"replay", Ref<Button>(es->replay_button->get_component<Button>())},
                     {"continue", Ref<Button>(es->continue_button->get_component<Button>())},
                     {"retry", Ref<Button>(es->retry_button->get_component<Button>())},
                     {"quit", Ref<Button>(es->quit_button->get_component<Button>())}};
    Ref<end_screen> for_key(es);
    // Gives false when the screen is gone or the dialog may not be cancelled, which tells the
    // caller that Escape was not used.
    info->on_escape = [for_key] { return for_key && for_key->cancel_by_key(); };
    // The result buttons slide the dialog out before the scene flow goes on.
    Ref<end_screen> screen(es);
    // `then` carries the scene flow onward, so it must not be lost: with no screen to slide out it
    // is called at once, and an empty function is skipped.
    self().hide_result_screen = [screen](std::function<void()> then) {
        if (end_screen* s = screen.get())
            s->hideMe(std::move(then));
        else if (then)
            then();
    };
}

// The offers' buttons, made once per play scene when the scene gives none: a row at the bottom
// right of the screen, clear of the stock and the pile, below the screen's edge until shown.
void end_part::make_end_game_offers() {
    // The row is built unless all three offers are present; when only some are, the slot test at
    // the end of the loop keeps those already set.
    if (gameEndButton && freeFiveCardButton && freeThreeCardButton) return;
    GameObject* canvas_obj = GameObject::create("end_game_offers");
    // Under the result dialog (10) and the goals window (8), so both cover the offers.
    canvas_obj->add_component<Canvas>()->sorting_order = 5;
    canvas_obj->add_component<RectTransform>()->stretch();

    struct Offer {
        const char* name;
        const char* label;
        const char* button;
        int id;
        // How many small cards are drawn on the button, not how many the offer gives: 4 for "+5
        // cards", 2 for "+3 cards".
        int cards;
    };
    const Offer offers[] = {
        {"gameEndButton", "End board", "Textures/UI/button_orange", 0, 0},
        {"freeFiveCardButton", "+5 cards", "Textures/UI/button_green", 1, 4},
        {"freeThreeCardButton", "+3 cards", "Textures/UI/button_blue", 2, 2},
    };
    // Centres measured from the middle of the screen. Buttons 230 wide at a step of 240 leave gaps
    // of 10, and the row runs from x 230 to 940.
    const float xs[] = {345, 585, 825};
    for (int k = 0; k < 3; ++k) {
        const Offer& s = offers[k];
        GameObject* b = GameObject::create(s.name, &canvas_obj->transform());
        // The pivot is the bottom edge, so at kHiddenY (-120) a button 100 high has its top 20
        // below the screen's edge.
        b->add_component<RectTransform>()->place({0.5f, 0}, {0.5f, 0}, {xs[k], ::EndGame::kHiddenY},
                                                 {230, 100});
        auto* img = b->add_component<Image>();
        img->sprite = load_sprite(s.button);
        img->type = Image::Type::sliced;
        img->slice_border = 40;
        auto* offer = b->add_component<::EndGame>();
        // The id is what tells the three offers apart, since they share one component and one
        // click handler.
        offer->my_id = s.id;
        auto* button = b->add_component<Button>();
        Ref<::EndGame> ref(offer);
        button->add_listener([ref] {
            if (::EndGame* e = ref.get()) e->Click_me();
        });

        GameObject* label = GameObject::create("label", &b->transform());
        auto* lrt = label->add_component<RectTransform>();
        // "End board" has nothing under it: its label sits in the middle of the button.
        lrt->anchor_min = {0, s.id == 0 ? 0.0f : 0.45f};
        lrt->anchor_max = {1, 1};
        // With no extra size the rectangle is exactly the box between the anchors: on a button 100
        // high the card offers' labels take y 45 to 100, "End board" the full height.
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
            // Only the coin offer gets a price line, so `text` stays empty on the other two and
            // must be tested before use.
            offer->text = ptext;
            prt->set_offset_min({30, 0});  // room for the coin on the left
            GameObject* coin = GameObject::create("coin", &b->transform());
            auto* crt = coin->add_component<RectTransform>();
            // Both anchors at one point make size_delta the real size. On the 230 x 100 button the
            // coin's centre is at about x 55, y 25, the middle height of the price line.
            crt->anchor_min = crt->anchor_max = {0.24f, 0.25f};
            crt->size_delta = {34, 34};
            auto* cimg = coin->add_component<Image>();
            cimg->sprite = load_sprite("Textures/UI/coin");
            cimg->preserve_aspect = true;
            cimg->raycast_target = false;
        } else if (s.id == 2) {
            GameObject* icon = GameObject::create("video", &b->transform());
            auto* irt = icon->add_component<RectTransform>();
            irt->anchor_min = irt->anchor_max = {0.5f, 0.25f};
            // Centred a quarter of the way up, the icon covers y 3 to 47 of the button, the part
            // under the label.
            irt->size_delta = {44, 44};
            icon->add_component<Image>()->sprite = load_sprite("Textures/UI/icon_video");
        }

        for (int c = 0; c < s.cards; ++c) {
            GameObject* small = GameObject::create("card_" + std::to_string(c), &b->transform());
            auto* crt = small->add_component<RectTransform>();
            // The cards all start stacked at one spot, their bottom edge 8 below the button's top;
            // spreading them is left to the offer's fan-out.
            crt->place({0, 1}, {0.5f, 0}, {36, -8}, {45, 63});
            auto* cimg = small->add_component<Image>();
            // Read from the deck at this moment, so the card back has to be chosen before the
            // offers are made.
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
        // The marker covers the whole button, so it must not take taps, or the offer could not be
        // pressed while marked.
        mimg->raycast_target = false;
        mark->set_active(false);
        offer->highlight = mimg;

        Ref<::EndGame>& slot =
            s.id == 0 ? gameEndButton : (s.id == 1 ? freeFiveCardButton : freeThreeCardButton);
        // An offer the scene supplied stays in its slot; the new one goes in only where the slot
        // is empty.
        if (!slot) slot = offer;
    }
}
