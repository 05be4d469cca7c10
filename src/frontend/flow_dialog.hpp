#pragma once
// The play scene's and the options' dialogs: how they are built (a dimming backdrop, a panel with
// a title, a line of text and buttons) and what keys and automation know of them (DialogInfo).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation.hpp"
#include "platform/input.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace frontend {

// Sits on a dialog's rectangle object. Names the dialog, its visible buttons (the real Button
// objects, so a key or a press clicks exactly what a tap would) and which of them Enter (main)
// and Escape (back) press.
class DialogInfo : public pellavo::Component {
  public:
    std::string name;
    pellavo::Ref<pellavo::Text> title;
    pellavo::Ref<pellavo::Text> text;
    std::vector<std::pair<std::string, pellavo::Ref<pellavo::Button>>> buttons;
    std::string main;
    std::string back;
    // Escape with no back button: what the dialog does instead (a loss that may be cancelled).
    // Answers whether it acted.
    std::function<bool()> on_escape;
    // More fields for the automation entry (icon paths, the version line).
    std::function<void(pellavo::Json&)> extra;

    // Clicks the named button when it is shown; false when there is none.
    bool press(const std::string& button);
    // The automation entry: {"name","title","text","buttons","main","back"} and the extras.
    pellavo::Json describe() const;
};

// The shown dialogs with a DialogInfo, oldest first; the last is on top.
std::vector<DialogInfo*> shown_dialog_infos();
// Enter presses the top dialog's main button, Escape its back button. True when a dialog took it.
bool dialog_key(const pellavo::KeyPress& key);

struct built_dialog {
    pellavo::GameObject* modelPanel = nullptr;
    pellavo::RectTransform* dialog = nullptr;
    pellavo::Text* title = nullptr;
    pellavo::Text* text = nullptr;
    DialogInfo* info = nullptr;
};

// Sorting order of the dialogs' canvas: over the bar, the offers and the result screen, under the
// circle mask.
inline constexpr int kFlowDialogCanvasOrder = 60;

// A dialog on its own canvas, hidden: full-screen backdrop and a `size` panel in the middle with
// a title at its top and a text line under it (both may stay empty).
built_dialog make_dialog(const std::string& name, pellavo::Vec2 size);
// A labelled button on the dialog at `at` (from the panel's centre), listed in its DialogInfo.
pellavo::Button* add_dialog_button(built_dialog& d, const std::string& name, const std::string& label,
                                   const std::string& sprite, pellavo::Vec2 at, pellavo::Vec2 size,
                                   std::function<void()> on_click);
// A round switch button showing an icon; returns the icon image (the switch swaps its sprite).
pellavo::Image* add_icon_switch(built_dialog& d, const std::string& name, pellavo::Vec2 at,
                                std::function<void()> on_click);

// Automation: state["dialogs"] (the shown dialogs with a DialogInfo, oldest first) and
// {"cmd":"press","button":NAME} (the top dialog's button, else a scene button registered below).
void register_flow_dialog_commands();
// A scene button the press command reaches when no dialog is up ("pause", "options").
void register_scene_button(const std::string& name, pellavo::Button* button);

}  // namespace frontend
