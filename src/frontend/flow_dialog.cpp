/*
 * Builds dialogs as small object trees, hidden until DialogAction::MoveIn activates them.
 * make_dialog comes first and fills a built_dialog; add_dialog_button and add_icon_switch then
 * hang buttons on its panel and list them in its DialogInfo, through which dialog_key presses
 * them. The caller names the main and back buttons in that DialogInfo itself.
 */
#include "frontend/flow_dialog.hpp"

#include <map>
#include <stdexcept>

#include "frontend/dialog_action.hpp"
#include "platform/engine.hpp"
#include "platform/resources.hpp"

using namespace pellavo;

namespace frontend {

namespace {

const Color kTitle = Color::rgb8(122, 72, 18);
const Color kBody = Color::rgb8(70, 48, 26);

// y is measured from the parent's top edge, negative downwards, and the line is 60 narrower than
// the parent: 840 on a 900 wide panel. The title (y -34, height 70) ends 104 below the edge and
// the text starts at 118, which leaves a gap of 14.
Text* add_text_line(GameObject* parent, const std::string& name, float y, float height, float size, bool bold,
                    Color color) {
    GameObject* g = GameObject::create(name, &parent->transform());
    auto* rt = g->add_component<RectTransform>();
    rt->anchor_min = {0, 1};
    rt->anchor_max = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->anchored_position = {0, y};
    rt->size_delta = {-60, height};
    auto* t = g->add_component<Text>();
    t->font_size = size;
    t->bold = bold;
    t->color = color;
    return t;
}

}  // namespace

bool dialog_key(const KeyPress& key) {
    DialogInfo* top = top_dialog();
    return top && top->on_key(key);
}

built_dialog make_dialog(const std::string& name, Vec2 size) {
    built_dialog d;
    GameObject* canvas = GameObject::create(name);
    canvas->add_component<Canvas>()->sorting_order = kFlowDialogCanvasOrder;
    canvas->add_component<RectTransform>()->stretch();

    // Stretched over the canvas, because its height sets the slide distance, and made before the
    // body so that it is drawn behind it.
    GameObject* panel = GameObject::create("model", &canvas->transform());
    panel->add_component<RectTransform>()->stretch();
    auto* dim = panel->add_component<Image>();
    dim->sprite = load_sprite("Textures/UI/table_0");
    // Black and fully clear; MoveIn raises the alpha to kBackdropAlpha.
    dim->color = Color(0, 0, 0, 0);
    d.modelPanel = panel;

    GameObject* body = GameObject::create("dialog", &canvas->transform());
    d.dialog = body->add_component<RectTransform>();
    d.dialog->place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    auto* img = body->add_component<Image>();
    img->sprite = load_sprite("Textures/UI/panel");
    img->type = Image::Type::sliced;
    img->slice_border = 60;

    d.title = add_text_line(body, "title", -34, 70, 54, true, kTitle);
    d.text = add_text_line(body, "text", -118, 110, 36, false, kBody);
    d.info = body->add_component<DialogInfo>();
    d.info->name = name;
    d.info->title = d.title;
    d.info->text = d.text;

    panel->set_active(false);
    body->set_active(false);
    return d;
}

// d must come from make_dialog, since its dialog and info are used unchecked. The name becomes the
// object's name and the key by which main, back and the press command find the button.
Button* add_dialog_button(built_dialog& d, const std::string& name, const std::string& label,
                          const std::string& sprite, Vec2 at, Vec2 size, std::function<void()> on_click) {
    GameObject* g = GameObject::create(name, &d.dialog->transform());
    g->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, at, size);
    auto* img = g->add_component<Image>();
    img->sprite = load_sprite(sprite);
    img->type = Image::Type::sliced;
    img->slice_border = 40;
    auto* b = g->add_component<Button>();
    b->add_listener(std::move(on_click));
    GameObject* l = GameObject::create("label", &g->transform());
    l->add_component<RectTransform>()->stretch();
    auto* t = l->add_component<Text>();
    t->text = label;
    t->font_size = 38;
    t->bold = true;
    t->outline = Color(0, 0, 0, 0.45f);
    d.info->buttons.push_back({name, Ref<Button>(b)});
    return b;
}

// No sprite is set here, so the caller must put the first icon on the returned image.
Image* add_icon_switch(built_dialog& d, const std::string& name, Vec2 at, std::function<void()> on_click) {
    GameObject* g = GameObject::create(name, &d.dialog->transform());
    g->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, at, {150, 150});
    auto* img = g->add_component<Image>();
    img->preserve_aspect = true;
    auto* b = g->add_component<Button>();
    b->add_listener(std::move(on_click));
    d.info->buttons.push_back({name, Ref<Button>(b)});
    return img;
}

}  // namespace frontend
