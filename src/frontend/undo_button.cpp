// The undo button as the play scene shows it: a round button with the undo arrow and its price,
// on a panel at the bottom left that slides up from below the screen while undo is offered.
#include "board/deck.hpp"
#include "platform/input.hpp"
#include "platform/resources.hpp"
#include "platform/ui.hpp"
#include "rules/undo_part.hpp"

using namespace pellavo;

namespace {

constexpr int kCanvasOrder = 4;  // over the board and the top bar, under the offers and dialogs
constexpr float kBoxX = 172;
constexpr Vec2 kBoxSize{280, 120};
constexpr float kCoinSize = 34;
constexpr Vec2 kButtonSize{104, 104};

// The keyboard's way to the button: Ctrl+Z or U presses it as a finger would, so it does
// nothing while the button is not offered.
class undo_shortcut : public Component, public KeyHandler {
  public:
    bool on_key(const KeyPress& k) override {
        if (k.alt || !((k.name == "z" && k.ctrl) || (k.name == "u" && !k.ctrl))) return false;
        if (Button* b = game_object().get_component<Button>()) b->click();
        return true;
    }
};

}  // namespace

void undo_part::make_undo_button() {
    if (undo_button && undoBox && undo_count_text) return;
    GameObject* canvas = GameObject::create("undo");
    canvas->add_component<Canvas>()->sorting_order = kCanvasOrder;
    canvas->add_component<RectTransform>()->stretch();

    // Bottom-anchored, so the shown position leaves the panel's lower edge just off the screen
    // and the hidden one puts all of it below.
    GameObject* box = GameObject::create("undoBox", &canvas->transform());
    auto* box_rt = box->add_component<RectTransform>();
    box_rt->place({0, 0}, {0.5f, 0}, {kBoxX, kHiddenY}, kBoxSize);
    auto* panel = box->add_component<Image>();
    panel->sprite = load_sprite("Textures/UI/board_panel");
    panel->type = Image::Type::sliced;
    panel->slice_border = 30;
    panel->color = Color(1, 1, 1, 0.9f);
    panel->raycast_target = false;

    GameObject* b = GameObject::create("undo_button", &box->transform());
    b->add_component<RectTransform>()->place({0, 0.5f}, {0, 0.5f}, {6, 4}, kButtonSize);
    b->add_component<Image>()->sprite = load_sprite("Textures/UI/button_round_blue");
    auto* button = b->add_component<Button>();
    button->interactable = false;
    b->add_component<undo_shortcut>();
    Ref<deck> owner(&self());
    button->add_listener([owner] {
        if (deck* d = owner.get()) d->Undo_last_move();
    });
    GameObject* icon = GameObject::create("icon", &b->transform());
    auto* icon_rt = icon->add_component<RectTransform>();
    icon_rt->stretch();
    icon_rt->set_offset_min({18, 18});
    icon_rt->set_offset_max({-18, -18});
    auto* icon_img = icon->add_component<Image>();
    icon_img->sprite = load_sprite("Textures/UI/icon_undo");
    icon_img->preserve_aspect = true;
    icon_img->raycast_target = false;

    GameObject* price = GameObject::create("undo_count_text", &box->transform());
    auto* price_rt = price->add_component<RectTransform>();
    price_rt->stretch();
    // The price leaves room on its left for the coin, which sits just outside its rectangle.
    price_rt->set_offset_min({kButtonSize.x + 8 + kCoinSize + 6, 0});
    price_rt->set_offset_max({-10, 0});
    auto* text = price->add_component<Text>();
    text->font_size = 28;
    text->bold = true;
    text->color = Color::white();
    text->outline = Color(0, 0, 0, 0.75f);
    text->raycast_target = false;
    // A price in coins shows the coin beside it ("Free" shows none).
    GameObject* coin = GameObject::create("coin", &price->transform());
    coin->add_component<RectTransform>()->place({0, 0.5f}, {1, 0.5f}, {-6, 0}, {kCoinSize, kCoinSize});
    auto* coin_img = coin->add_component<Image>();
    coin_img->sprite = load_sprite("Textures/UI/coin");
    coin_img->preserve_aspect = true;
    coin_img->raycast_target = false;
    coin->set_active(false);

    if (!undo_button) undo_button = Ref<Button>(button);
    if (!undoBox) undoBox = Ref<RectTransform>(box_rt);
    if (!undo_count_text) undo_count_text = Ref<Text>(text);
}
