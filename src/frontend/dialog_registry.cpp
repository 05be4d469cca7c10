/*
 * Gives the dialogs listed by DialogAction names that keys and automation can use. Everything here
 * reads DialogAction::shown() afresh, so a dialog stops answering the moment its MoveOut begins.
 * Keys reach a DialogInfo through on_key and end in the same tap a finger makes; the press command
 * looks up a button in the top dialog, or among the scene's buttons when no dialog is up, and
 * sends the tap through the router.
 */
#include "frontend/dialog_registry.hpp"

#include <map>
#include <stdexcept>

#include "frontend/circle_transition.hpp"
#include "frontend/dialog_action.hpp"
#include "platform/engine.hpp"
#include "platform/input_router.hpp"

using namespace pellavo;

namespace frontend {

namespace {
// Refs, so a button that went with its scene reads as null; the next scene registering the same
// name replaces the entry.
std::map<std::string, Ref<Button>> g_scene_buttons;

DialogInfo* info_of(const DialogAction::Shown& s) {
    RectTransform* d = s.dialog.get();
    return d ? d->game_object().get_component<DialogInfo>() : nullptr;
}
}  // namespace

// Null means either an unknown name or a button that has since been destroyed.
Button* DialogInfo::button(const std::string& button_name) const {
    for (const Entry& e : buttons)
        if (e.name == button_name) return e.button.get();
    return nullptr;
}

bool DialogInfo::press(const std::string& button_name) {
    Button* b = button(button_name);
    if (!b || !b->game_object().active_in_hierarchy()) return false;
    return tap_object(b->game_object());
}

Json DialogInfo::describe() const {
    Json names = Json::array();
    for (const Entry& e : buttons)
        if (Button* b = e.button.get(); b && b->game_object().active_in_hierarchy()) names.push_back(e.name);
    Json out{{"name", name},
             {"title", title ? Json(title->text) : Json(nullptr)},
             {"text", text ? Json(text->text) : Json(nullptr)},
             {"buttons", names},
             {"main", main.empty() ? Json(nullptr) : Json(main)},
             {"back", back.empty() ? Json(nullptr) : Json(back)}};
    // Merged last, so an extra field with the same key as one above replaces it.
    if (extra)
        if (Json more = extra(); more.is_object())
            for (auto& [k, v] : more.items()) out[k] = v;
    return out;
}

bool DialogInfo::on_key(const KeyPress& key) {
    // The router gives keys to the top layer only; the rest of this dialog's keys go nowhere.
    if (top_dialog() != this || scene_closing() || key.ctrl || key.alt) return false;
    if (key.name == "escape") {
        // With a back button set, on_escape is not consulted, even if that button is hidden and
        // the press fails.
        if (!back.empty()) return press(back);
        return on_escape && on_escape();
    }
    // Space counts as Enter only when space_is_main is set and there is a main button; otherwise
    // it falls through to other_keys like an ordinary key.
    if ((key.name == "enter" || (space_is_main && key.name == "space")) && !main.empty()) return press(main);
    if (key.name != "escape" && key.name != "enter" && other_keys) return other_keys(key);
    return false;
}

bool dialog_is_up(const RectTransform* dialog) {
    if (!dialog) return false;
    for (const auto& s : DialogAction::shown())
        if (s.dialog.get() == dialog) return true;
    return false;
}

// Walks from the newest down, passing over dialogs that have no DialogInfo or are inactive, so the
// answer may lie below the last one listed.
DialogInfo* top_dialog() {
    const auto& shown = DialogAction::shown();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (DialogInfo* d = info_of(*it); d && d->game_object().active_in_hierarchy()) return d;
    return nullptr;
}

std::vector<DialogInfo*> shown_dialog_infos() {
    std::vector<DialogInfo*> out;
    for (const auto& s : DialogAction::shown())
        if (DialogInfo* d = info_of(s)) out.push_back(d);
    return out;
}

void register_scene_button(const std::string& name, Button* button) {
    g_scene_buttons[name] = Ref<Button>(button);
}

Json dialogs_state() {
    Json out = Json::array();
    for (const auto& s : DialogAction::shown())
        if (DialogInfo* d = info_of(s)) out.push_back(d->describe());
    return out;
}

void register_dialog_registry_commands() {
    register_state_section("dialogs", dialogs_state);
    register_command("press", [](const Json& req) {
        const std::string name = json_string(req, "button");
        std::string pressed;
        Button* b = nullptr;
        // While a dialog is up only its own buttons can be named; the scene's are not tried as a
        // fallback.
        if (DialogInfo* d = top_dialog()) {
            b = d->button(name);
            if (!b) {
                std::string known;
                for (const auto& e : d->buttons) known += (known.empty() ? "" : ", ") + e.name;
                throw std::invalid_argument("press: dialog '" + d->name + "' has no button '" + name +
                                            "' (it has: " + known + ")");
            }
            if (!b->game_object().active_in_hierarchy())
                throw std::invalid_argument("press: button '" + name + "' of dialog '" + d->name +
                                            "' is not shown");
            // For example, button "resume" of dialog "pause" is reported as "pause/resume".
            pressed = d->name + "/" + name;
        } else {
            auto it = g_scene_buttons.find(name);
            b = it == g_scene_buttons.end() ? nullptr : it->second.get();
            if (!b)
                throw std::invalid_argument("press: no dialog is up and the scene has no button '" + name +
                                            "'");
            pressed = name;
        }
        // Through the router as a finger: a window, advert or closing over it takes the press.
        const RouteResult r = route_tap(b->game_object());
        if (r == RouteResult::not_shown)
            throw std::invalid_argument("press: button '" + name + "' is not shown");
        // Read before the step, since that frame may change which layer is on top.
        const std::string by = r == RouteResult::refused ? refusing_layer_name(b->game_object()) : "";
        Engine::step(kFixedStep);
        // A refused press is still "ok": the command was valid, and "taken" tells whether the
        // button received it.
        if (r == RouteResult::refused)
            return Json{{"ok", true}, {"pressed", pressed}, {"taken", false}, {"layer", by}};
        return Json{{"ok", true}, {"pressed", pressed}, {"taken", true}};
    });
}

}  // namespace frontend
