#pragma once
// Small builders for screens laid out in code: a placed rectangle and a line of text.
#include <string>

#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace pellavo::ui_build {

inline RectTransform* rect(GameObject* g, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto* rt = g->add_component<RectTransform>();
    rt->place(anchor, pivot, pos, size);
    return rt;
}

inline Text* text(GameObject* g, const std::string& s, float size, bool bold, Color c) {
    auto* t = g->add_component<Text>();
    t->text = s;
    t->font_size = size;
    t->bold = bold;
    t->color = c;
    return t;
}

}  // namespace pellavo::ui_build
