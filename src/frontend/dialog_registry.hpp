#pragma once
// What a dialog is to the keys and to automation: its name, title and text, its buttons by name,
// and which of them Enter (main) and Escape (back) press. Put a DialogInfo on the dialog object
// (the rectangle given to DialogAction::MoveIn); while that dialog is the newest one shown, it
// answers Escape and Enter with the taps' own handlers, and state["dialogs"] lists it.
//
// Buttons that close their dialog act once per showing: guard their handlers with
// dialog_is_up(dialog), which is false from the dialog's MoveOut on.
#include <functional>
#include <string>
#include <vector>

#include "platform/automation.hpp"
#include "platform/input.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace frontend {

class DialogInfo : public pellavo::Component, public pellavo::KeyHandler {
  public:
    struct Entry {
        std::string name;
        pellavo::Ref<pellavo::Button> button;
    };
    std::string name;
    pellavo::Ref<pellavo::Text> title;
    pellavo::Ref<pellavo::Text> text;
    std::vector<Entry> buttons;
    std::string main;            // "" = none
    bool space_is_main = false;  // Space presses `main` as Enter does
    std::string back;
    // More fields for the state (icon paths, a version line); an object or null.
    std::function<pellavo::Json()> extra;
    // Escape on a dialog with no back button: what it does instead (a loss that may be
    // cancelled); answers whether it acted.
    std::function<bool()> on_escape;
    // Keys other than Escape and Enter while it is on top (a paged dialog's arrows); answers
    // whether it took the key.
    std::function<bool(const pellavo::KeyPress&)> other_keys;

    pellavo::Button* button(const std::string& button_name) const;
    // Clicks the named button as a tap would (false: no such button, or it is hidden).
    bool press(const std::string& button_name);
    pellavo::Json describe() const;
    bool on_key(const pellavo::KeyPress& key) override;
};

// Whether the dialog has been moved in and not moved out.
bool dialog_is_up(const pellavo::RectTransform* dialog);
// The newest dialog shown that has a DialogInfo, or null.
DialogInfo* top_dialog();
// The shown dialogs with a DialogInfo, oldest first; the last is on top.
std::vector<DialogInfo*> shown_dialog_infos();

// Buttons of the scene itself that automation may press by name when no dialog is up (options,
// pause, page_left, page_right). They go with their scene.
void register_scene_button(const std::string& name, pellavo::Button* button);

// state["dialogs"] (shown, oldest first) and {"cmd":"press","button":NAME}.
void register_dialog_registry_commands();
pellavo::Json dialogs_state();

}  // namespace frontend
