#pragma once
// The play scene's and the options' dialogs: how they are built (a dimming backdrop, a panel with
// a title, a line of text and buttons) and what keys and automation know of them (DialogInfo).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/dialog_registry.hpp"
#include "platform/automation.hpp"
#include "platform/input.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace frontend {

// Enter presses the top dialog's main button, Escape its back button (or its escape action).
// True when a dialog took it.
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

}  // namespace frontend
