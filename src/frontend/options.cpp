// A plain options dialog: a title and a Close button. The sound and music switches and the
// version line belong to the full options screen, which replaces this one.
#include "frontend/options.hpp"

#include "frontend/dialog_action.hpp"
#include "frontend/dialog_registry.hpp"
#include "platform/resources.hpp"
#include "platform/ui.hpp"

using namespace pellavo;

namespace frontend {

namespace {

struct OptionsDialog {
    Ref<GameObject> canvas;
    Ref<GameObject> backdrop;
    Ref<RectTransform> dialog;
};
OptionsDialog g_options;

void close_options() {
    RectTransform* d = g_options.dialog.get();
    if (!dialog_is_up(d)) return;
    DialogAction::MoveOut(g_options.backdrop.get(), d);
}

void build_options() {
    GameObject* canvas = GameObject::create("OptionsCanvas");
    canvas->add_component<Canvas>()->sorting_order = 20;
    canvas->add_component<RectTransform>()->stretch();
    GameObject* backdrop = GameObject::create("modelOption", &canvas->transform());
    backdrop->add_component<RectTransform>()->stretch();
    backdrop->add_component<Image>()->color = Color(0, 0, 0, 0);
    GameObject* dialog = GameObject::create("dialogOption", &canvas->transform());
    auto* rt = dialog->add_component<RectTransform>();
    rt->place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {760, 480});
    auto* panel = dialog->add_component<Image>();
    panel->sprite = load_sprite("Textures/UI/panel");
    panel->type = Image::Type::sliced;
    panel->slice_border = 64;

    GameObject* title = GameObject::create("title", &dialog->transform());
    title->add_component<RectTransform>()->place({0.5f, 1}, {0.5f, 1}, {0, -50}, {660, 100});
    auto* t = title->add_component<Text>();
    t->text = "Options";
    t->font_size = 72;
    t->bold = true;
    t->color = Color::rgb8(74, 44, 12);

    GameObject* close = GameObject::create("close", &dialog->transform());
    close->add_component<RectTransform>()->place({0.5f, 0}, {0.5f, 0}, {0, 50}, {300, 110});
    close->add_component<Image>()->sprite = load_sprite("Textures/UI/button_grey");
    GameObject* label = GameObject::create("label", &close->transform());
    label->add_component<RectTransform>()->stretch();
    auto* lt = label->add_component<Text>();
    lt->text = "Close";
    lt->font_size = 44;
    lt->bold = true;
    lt->outline = Color(0, 0, 0, 0.55f);
    auto* button = close->add_component<Button>();
    button->add_listener(close_options);

    auto* info = dialog->add_component<DialogInfo>();
    info->name = "options";
    info->title = Ref<Text>(t);
    info->buttons = {{"close", Ref<Button>(button)}};
    info->back = "close";

    backdrop->set_active(false);
    dialog->set_active(false);
    g_options = {Ref<GameObject>(canvas), Ref<GameObject>(backdrop), Ref<RectTransform>(rt)};
}

}  // namespace

void ShowOptions() {
    if (!g_options.canvas || !g_options.dialog) build_options();
    if (dialog_is_up(g_options.dialog.get())) return;
    DialogAction::MoveIn(g_options.backdrop.get(), g_options.dialog.get());
}

}  // namespace frontend
