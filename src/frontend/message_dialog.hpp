#pragma once
// A small dialog of our own: a dimmed backdrop, a panel with a title, a message and a row of
// buttons, brought in and out with DialogAction. Used by the purchase-failure dialog and the
// test-store sheet.
#include <functional>
#include <string>
#include <vector>

#include "platform/object.hpp"
#include "platform/ui.hpp"

struct message_dialog {
    pellavo::Ref<pellavo::GameObject> canvas;
    pellavo::Ref<pellavo::GameObject> modelPanel;
    pellavo::Ref<pellavo::RectTransform> dialog;
    pellavo::Ref<pellavo::Text> title;
    pellavo::Ref<pellavo::Text> message;
    std::vector<pellavo::Ref<pellavo::Button>> buttons;

    struct button_spec {
        std::string label;
        std::function<void()> on_click;  // runs after the dialog starts moving out
    };
    // Builds the dialog hidden, on a canvas of its own drawn at `order`. A badge (e.g. "TEST
    // STORE") is drawn across the panel's top when not empty.
    static message_dialog build(const std::string& name, const std::string& title, const std::string& text,
                                std::vector<button_spec> buttons, int order = 500,
                                const std::string& badge = {}, bool keep_across_scenes = false);
    void show() const;
    void hide() const;
    bool shown() const;
};
