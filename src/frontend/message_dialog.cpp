/*
 * Assembles a modal dialog in code and hands back a struct of references to its parts. The build
 * leaves the backdrop and the panel inactive; show and hide then pass that pair to DialogAction,
 * whose list of shown dialogs is also what decides whether this one counts as open. A button press
 * first checks that list, starts the move out and then runs the caller's action. A DialogInfo on
 * the panel gives the same buttons names for keys and automation.
 */
#include "frontend/message_dialog.hpp"

#include <cctype>

#include "frontend/dialog_action.hpp"
#include "frontend/dialog_registry.hpp"
#include "platform/resources.hpp"
#include "platform/ui_build.hpp"

using namespace pellavo;

namespace {

using ui_build::rect;
using ui_build::text;

// "Try Again" -> "try_again": the name automation presses.
std::string button_name(const std::string& label) {
    // Spaces become underscores and the rest is lowercased. The cast to unsigned char matters
    // because tolower is undefined for negative char values.
    std::string out;
    for (char c : label)
        out += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

message_dialog message_dialog::build(const std::string& name, const std::string& title_text,
                                     const std::string& body, std::vector<button_spec> specs, int order,
                                     const std::string& badge, bool keep_across_scenes) {
    message_dialog m;
    GameObject* root = GameObject::create(name);
    // Marking the root is enough to keep the dialog across scenes, since the backdrop and the
    // panel are created beneath it.
    if (keep_across_scenes) GameObject::dont_destroy_on_load(root);
    root->add_component<Canvas>()->sorting_order = order;
    root->add_component<RectTransform>()->stretch();
    m.canvas = root;

    GameObject* back = GameObject::create("modelPanel", &root->transform());
    back->add_component<RectTransform>()->stretch();
    back->add_component<Image>()->color = Color(0, 0, 0, 0.7f);  // takes the taps behind it
    back->set_active(false);
    m.modelPanel = back;

    GameObject* panel = GameObject::create("dialog", &root->transform());
    RectTransform* prt = rect(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {860, 480});
    auto* img = panel->add_component<Image>();
    img->sprite = load_sprite("Textures/UI/panel");
    img->type = Image::Type::sliced;
    // Sliced drawing keeps the border art at its own size while the middle stretches to fill the
    // panel.
    img->slice_border = 40;
    panel->set_active(false);
    m.dialog = prt;

    if (!badge.empty()) {
        GameObject* b = GameObject::create("badge", &panel->transform());
        // Centred on the panel's top edge, so half of its 56 units of height stands above the
        // panel.
        rect(b, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {640, 56});
        b->add_component<Image>()->color = Color::rgb8(214, 60, 40);
        GameObject* bl = GameObject::create("label", &b->transform());
        bl->add_component<RectTransform>()->stretch();
        text(bl, badge, 30, true, Color::white());
    }
    GameObject* t = GameObject::create("title", &panel->transform());
    rect(t, {0.5f, 1}, {0.5f, 1}, {0, -50}, {780, 80});
    m.title = text(t, title_text, 54, true, Color::rgb8(60, 40, 20));
    GameObject* msg = GameObject::create("message", &panel->transform());
    rect(msg, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {760, 180});
    m.message = text(msg, body, 38, false, Color::rgb8(60, 40, 20));

    const float n = static_cast<float>(specs.size());
    for (std::size_t i = 0; i < specs.size(); ++i) {
        GameObject* bg = GameObject::create("button_" + std::to_string(i), &panel->transform());
        // Centres the row with 300 units between button centres: one button sits at 0, two at -150
        // and 150, three at -300, 0 and 300. At 260 wide, three buttons span 860, the full width
        // of the panel.
        const float x = (static_cast<float>(i) - (n - 1) / 2) * 300;
        rect(bg, {0.5f, 0}, {0.5f, 0}, {x, 40}, {260, 96});
        auto* bimg = bg->add_component<Image>();
        bimg->sprite = load_sprite(i == 0 ? "Textures/UI/button_green" : "Textures/UI/button_orange");
        bimg->preserve_aspect = false;
        GameObject* label = GameObject::create("label", &bg->transform());
        label->add_component<RectTransform>()->stretch();
        text(label, specs[i].label, 40, true, Color::white());
        auto* button = bg->add_component<Button>();
        // The listener keeps references instead of raw pointers, so it can test at press time
        // whether the backdrop and the panel still exist.
        Ref<GameObject> pref(back);
        Ref<RectTransform> dref(prt);
        button->add_listener([pref, dref, f = specs[i].on_click] {
            GameObject* p = pref.get();
            RectTransform* d = dref.get();
            if (!p || !d) return;
            // Once it is on its way out, a second press does nothing.
            bool open = false;
            for (const auto& s : DialogAction::shown())
                if (s.dialog.get() == d) open = true;
            if (!open) return;
            // The action runs straight after the move out is started, without waiting for a
            // completion callback. A button with an empty on_click just closes the dialog.
            DialogAction::MoveOut(p, d);
            if (f) f();
        });
        m.buttons.emplace_back(button);
    }
    // Keys and automation: Enter presses the first button, Escape the last (Cancel, or the only one).
    auto* info = panel->add_component<frontend::DialogInfo>();
    // The order of specs matters here: the first button becomes main and the last becomes back.
    // With a single button both names are the same, and with none both stay unset. Names come from
    // the labels, so labels should differ by more than case.
    info->name = name;
    info->title = m.title;
    info->text = m.message;
    for (std::size_t i = 0; i < specs.size(); ++i)
        info->buttons.push_back({button_name(specs[i].label), m.buttons[i]});
    if (!info->buttons.empty()) {
        info->main = info->buttons.front().name;
        info->back = info->buttons.back().name;
    }
    return m;
}

void message_dialog::show() const { DialogAction::MoveIn(modelPanel.get(), dialog.get()); }
void message_dialog::hide() const { DialogAction::MoveOut(modelPanel.get(), dialog.get()); }
// The extra test of dialog keeps an unbuilt or vanished dialog from matching a list entry whose
// own reference is null.
bool message_dialog::shown() const {
    for (const auto& s : DialogAction::shown())
        if (s.dialog.get() == dialog.get() && dialog) return true;
    return false;
}
