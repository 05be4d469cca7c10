// The play screen's top bar.
#include "board/play_hud.hpp"

#include <cctype>
#include <cstdlib>
#include <limits>

#include "frontend/help_dialogs.hpp"
#include "platform/resources.hpp"
#include "profile/data_manager.hpp"

using namespace pellavo;

namespace board {

namespace {

using L = play_hud_layout;

constexpr int kCanvasOrder = 1;  // over the table and cards, under the offers and dialogs
const Color kPillTint = Color(1, 1, 1, 0.9f);
const Color kGold = Color::rgb8(255, 216, 110);
const Color kShadow = Color(0, 0, 0, 0.75f);

RectTransform* add_rect(GameObject* g, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto* rt = g->add_component<RectTransform>();
    rt->place(anchor, pivot, pos, size);
    return rt;
}

// A decoration: drawn, never a tap target.
Image* add_image(GameObject* g, const std::string& sprite) {
    auto* img = g->add_component<Image>();
    img->sprite = load_sprite(sprite);
    img->raycast_target = false;
    return img;
}

Image* add_pill(GameObject* g) {
    Image* img = add_image(g, "Textures/UI/board_panel");
    img->type = Image::Type::sliced;
    img->slice_border = L::pill_height / 2;
    img->color = kPillTint;
    return img;
}

Text* add_text(GameObject* g, float size, bool bold, Text::Align align, Color color) {
    auto* t = g->add_component<Text>();
    t->font_size = size;
    t->bold = bold;
    t->align = align;
    t->color = color;
    t->outline = kShadow;
    t->raycast_target = false;
    return t;
}

// Keeps a long balance inside its pill: the font shrinks when the text would run past the
// rectangle. Widths are those of the bold face's figures, comma and minus, in ems.
class hud_fit_text : public Component {
  public:
    float base_size = 40;
    void update() override {
        Text* t = game_object().get_component<Text>();
        RectTransform* rt = game_object().get_component<RectTransform>();
        if (!t || !rt || t->text == fitted_) return;
        fitted_ = t->text;
        float ems = 0;
        for (char c : fitted_) ems += (c >= '0' && c <= '9') ? 0.70f : (c == ',' || c == '.') ? 0.38f : 0.45f;
        // The outline is drawn a little wider than the text and wraps at the same width: keep
        // clear of the edge so neither breaks onto a second line.
        const float width = rt->rect().width * 0.86f;
        t->font_size = (ems > 0 && ems * base_size > width) ? width / ems : base_size;
    }
    // Work only when the text has changed since it was fitted.
    double update_due_in() const override {
        const Text* t = game_object().get_component<Text>();
        return t && t->text != fitted_ ? 0 : std::numeric_limits<double>::infinity();
    }

  private:
    std::string fitted_;
};

}  // namespace

std::string level_label(int level) { return "Level " + std::to_string(level); }

std::string area_label(const std::string& scene_name) {
    const std::string prefix = "area_";
    if (scene_name.size() <= prefix.size() || scene_name.compare(0, prefix.size(), prefix) != 0) return {};
    const std::string number = scene_name.substr(prefix.size());
    for (char c : number)
        if (!std::isdigit(static_cast<unsigned char>(c))) return {};
    return "AREA " + number;
}

play_hud build_play_hud(const scene_design& design) {
    play_hud hud;
    GameObject* canvas = GameObject::create("hud");
    canvas->add_component<Canvas>()->sorting_order = kCanvasOrder;
    canvas->add_component<RectTransform>()->stretch();
    hud.canvas = canvas;

    const float pill_center_y = -L::top_margin - L::coin_size / 2;

    // Coins, top left: the coin sits on the pill's left end, the balance beside it.
    GameObject* coins = GameObject::create("coins", &canvas->transform());
    add_rect(coins, {0, 1}, {0, 0.5f}, {L::side_margin + L::coin_size / 2, pill_center_y},
             {L::coin_pill_width, L::pill_height});
    add_pill(coins);

    GameObject* coin = GameObject::create("coin", &coins->transform());
    hud.coin_icon = add_rect(coin, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {L::coin_size, L::coin_size});
    add_image(coin, "Textures/UI/coin")->preserve_aspect = true;

    GameObject* score = GameObject::create("score_text", &coins->transform());
    auto* score_rt = score->add_component<RectTransform>();
    score_rt->stretch();
    score_rt->set_offset_min({L::coin_size / 2 + 14, 0});
    score_rt->set_offset_max({-20, 0});
    hud.score_text = add_text(score, 40, true, Text::Align::left, Color::white());
    score->add_component<hud_fit_text>()->base_size = 40;

    // Level, top centre: the area and its rule on the upper line, the level under them.
    GameObject* level = GameObject::create("level", &canvas->transform());
    add_rect(level, {0.5f, 1}, {0.5f, 0.5f}, {0, pill_center_y}, {L::level_pill_width, L::level_pill_height});
    add_pill(level);

    hud.area_text = nullptr;
    const std::string area = area_label(design.name);
    GameObject* level_line = GameObject::create("level_text", &level->transform());
    auto* level_rt = level_line->add_component<RectTransform>();
    level_rt->stretch();
    if (!area.empty()) {
        constexpr float kSplit = 0.5f;  // of the pill's height: the upper line above it
        GameObject* area_line = GameObject::create("area_text", &level->transform());
        auto* area_rt = area_line->add_component<RectTransform>();
        area_rt->stretch();
        area_rt->anchor_min = {0, kSplit};
        area_rt->anchor_max = {0.5f, 1};
        area_rt->set_offset_min({10, 0});
        area_rt->set_offset_max({-8, -6});
        hud.area_text = add_text(area_line, 24, true, Text::Align::right, kGold);
        hud.area_text->text = area;
        // The rule's name beside the area, so the player knows what this area asks.
        GameObject* rule_line = GameObject::create("rule_text", &level->transform());
        auto* rule_rt = rule_line->add_component<RectTransform>();
        rule_rt->stretch();
        rule_rt->anchor_min = {0.5f, kSplit};
        rule_rt->anchor_max = {1, 1};
        rule_rt->set_offset_min({8, 0});
        rule_rt->set_offset_max({-10, -6});
        hud.rule_text = add_text(rule_line, 24, true, Text::Align::left, Color::rgb8(255, 236, 190));
        hud.rule_text->text = frontend::rule_name(static_cast<int>(design.main_rule_selected));
        level_rt->anchor_max = {1, kSplit};
        level_rt->set_offset_min({10, 4});
        level_rt->set_offset_max({-10, 0});
    }
    hud.level_text = add_text(level_line, area.empty() ? 36 : 30, true, Text::Align::center, Color::white());
    // A stage board is no level of the areas: it names its stage.
    if (design.name.rfind("stage_", 0) == 0)
        hud.level_text->text = "Stage " + std::to_string(std::atoi(design.name.c_str() + 6) + 1);
    else
        hud.level_text->text = level_label(DataManager::Data.CurrentLevel);
    return hud;
}

}  // namespace board
