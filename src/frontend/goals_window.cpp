// The goals window's objects: the dimmed backdrop, the panel with its title, one line per goal
// with a tick box (or a star), and the OK button; and the target-score bar. Made once per play
// scene when the scene gives none.
#include <algorithm>
#include <functional>

#include "board/deck.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/dialog_registry.hpp"
#include "platform/resources.hpp"
#include "platform/tween.hpp"
#include "rules/goals_part.hpp"

using namespace pellavo;

namespace {

// Over the top bar and the out-of-moves offers.
constexpr int kCanvasOrder = 8;
constexpr float kPanelWidth = 1100;
// Serves both as the height of a line and as the step between lines, so the lines touch without
// overlapping.
constexpr float kLineHeight = 96;
constexpr float kLineWidth = 920;
constexpr float kTitleSpace = 190;   // panel top to the first line
constexpr float kButtonSpace = 190;  // last line to the panel bottom
constexpr float kPopSeconds = 0.25f;
const Color kInk = Color::rgb8(74, 44, 18);

// Moves a ref from one object to the one `map` gives for it, as needed when a line is copied and
// its refs still name the template's children. An empty ref, or an object that maps to null or to
// itself, is left alone.
template <typename T>
void remap_ref(Ref<T>& r, const std::function<GameObject*(GameObject*)>& map) {
    T* old = r.get();
    if (!old) return;
    GameObject* g = map(&old->game_object());
    if (!g || g == &old->game_object()) return;
    // Empty afterwards if the mapped object has no component of type T.
    r = Ref<T>(g->get_component<T>());
}

RectTransform* add_rect(GameObject* g, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto* rt = g->add_component<RectTransform>();
    rt->place(anchor, pivot, pos, size);
    return rt;
}

// Images ignore taps unless asked, so that decoration such as the tick and its box does not come
// between the player and a button.
Image* add_image(GameObject* g, const Sprite& s, bool catches_taps = false) {
    auto* img = g->add_component<Image>();
    img->sprite = s;
    img->raycast_target = catches_taps;
    return img;
}

Text* add_text(GameObject* g, float size, Text::Align align, Color color) {
    auto* t = g->add_component<Text>();
    t->font_size = size;
    t->bold = true;
    t->align = align;
    t->color = color;
    return t;
}

}  // namespace

// ---- One line ----

void goal_toggle::Setup(const std::string& name, bool done, bool use_star) {
    if (Image* on = image_on.get()) on->sprite = use_star ? star_on : toggle_on;
    if (Image* off = image_off.get()) off->sprite = use_star ? star_off : toggle_off;
    if (Text* t = my_name.get()) t->text = name;
    // Needs my_toggle to be set already: without one Done does nothing and is_done() stays false.
    // build_goal_lines therefore adds the Toggle before it calls Setup.
    Done(done);
}

void goal_toggle::Done(bool done) {
    if (Toggle* t = my_toggle.get()) t->set_is_on(done, false);
}

bool goal_toggle::is_done() const {
    const Toggle* t = my_toggle.get();
    return t && t->is_on();
}

void goal_toggle::remap(const std::function<GameObject*(GameObject*)>& map) {
    remap_ref(my_name, map);
    remap_ref(my_toggle, map);
    remap_ref(image_on, map);
    remap_ref(image_off, map);
}

// ---- The window ----

void goals_part::make_goals_screen() {
    // Builds the window unless all three parts are present. The OK button is not part of the test,
    // so a scene that gives the three must bring its own button too.
    if (goals_screen && goals_screen_list && goal_toggle) return;
    GameObject* canvas = GameObject::create("goals_window");
    canvas->add_component<Canvas>()->sorting_order = kCanvasOrder;
    canvas->add_component<RectTransform>()->stretch();

    // The backdrop takes every tap, so nothing under the window is played while it shows.
    GameObject* backdrop = GameObject::create("modelPanel", &canvas->transform());
    backdrop->add_component<RectTransform>()->stretch();
    add_image(backdrop, nullptr, true)->color = Color(0, 0, 0, 0.6f);

    GameObject* panel = GameObject::create("dialog", &canvas->transform());
    // High enough for one line: 190 + 190 + 96 = 476. build_goal_lines sets the height again from
    // the number of goals, so three lines give 190 + 190 + 288 = 668.
    add_rect(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
             {kPanelWidth, kTitleSpace + kButtonSpace + kLineHeight});
    Image* panel_img = add_image(panel, load_sprite("Textures/UI/panel"), true);
    panel_img->type = Image::Type::sliced;
    panel_img->slice_border = 64;

    GameObject* title = GameObject::create("title", &panel->transform());
    add_rect(title, {0.5f, 1}, {0.5f, 1}, {0, -52}, {kPanelWidth - 160, 90});
    add_text(title, 64, Text::Align::center, kInk)->text = "GOALS";

    GameObject* list = GameObject::create("goals_screen_list", &panel->transform());
    // The list hangs from the panel's top edge, 170 below it, so it keeps that distance when the
    // panel grows. Its parent must be the panel, because build_goal_lines and show_goals_screen
    // find the panel that way.
    add_rect(list, {0.5f, 1}, {0.5f, 1}, {0, -kTitleSpace + 20}, {kLineWidth, kLineHeight});

    // The line template: a box with its tick, and the goal's text beside it.
    GameObject* line = GameObject::create("goal_toggle", &list->transform());
    add_rect(line, {0.5f, 1}, {0.5f, 1}, {0, 0}, {kLineWidth, kLineHeight});
    // The leading :: is needed: inside goals_part the plain name goal_toggle means the member that
    // holds the line template, not the component class.
    auto* gt = line->add_component<::goal_toggle>();
    gt->toggle_on = load_sprite("Textures/UI/goal_tick");
    gt->toggle_off = load_sprite("Textures/UI/goal_box");
    gt->star_on = load_sprite("Textures/UI/star");
    gt->star_off = load_sprite("Textures/UI/star_off");
    GameObject* box = GameObject::create("image_off", &line->transform());
    add_rect(box, {0, 0.5f}, {0, 0.5f}, {0, 0}, {76, 76});
    gt->image_off = Ref<Image>(add_image(box, gt->toggle_off));
    gt->image_off->preserve_aspect = true;
    // The tick must be a direct child of the box: build_goal_lines takes the parent of image_on as
    // the object that gets the Toggle.
    GameObject* tick = GameObject::create("image_on", &box->transform());
    tick->add_component<RectTransform>()->stretch();
    gt->image_on = Ref<Image>(add_image(tick, gt->toggle_on));
    gt->image_on->preserve_aspect = true;
    tick->set_active(false);
    GameObject* name = GameObject::create("my_name", &line->transform());
    auto* name_rt = name->add_component<RectTransform>();
    name_rt->stretch();
    // The box is 76 wide, so starting the text at 104 leaves a gap of 28.
    name_rt->set_offset_min({104, 0});
    gt->my_name = Ref<Text>(add_text(name, 44, Text::Align::left, kInk));
    // The template itself is never shown as a goal; build_goal_lines copies it and switches on the
    // copies.
    line->set_active(false);

    GameObject* ok = GameObject::create("ok_button", &panel->transform());
    add_rect(ok, {0.5f, 0}, {0.5f, 0}, {0, 56}, {300, 110});
    Image* ok_img = add_image(ok, load_sprite("Textures/UI/button_green"), true);
    ok_img->type = Image::Type::sliced;
    ok_img->slice_border = 40;
    auto* button = ok->add_component<Button>();
    Ref<deck> owner(&self());
    // The open flag is tested at the tap, so a press that comes after the window has closed does
    // not run the OK action again.
    button->add_listener([owner] {
        if (deck* d = owner.get())
            if (d->goals_window_is_open) d->Goals_window_ok_button();
    });
    GameObject* ok_label = GameObject::create("label", &ok->transform());
    ok_label->add_component<RectTransform>()->stretch();
    Text* ok_text = add_text(ok_label, 54, Text::Align::center, Color::white());
    ok_text->text = "OK";
    ok_text->outline = Color(0, 0, 0, 0.45f);

    // Refs that were already set are kept; only the empty ones take the objects made here.
    if (!goals_screen) goals_screen = Ref<GameObject>(canvas);
    if (!goals_screen_list) goals_screen_list = Ref<Transform>(&list->transform());
    if (!goal_toggle) goal_toggle = Ref<GameObject>(line);
    if (!goals_ok_button) goals_ok_button = Ref<Button>(button);
    // Keys and automation: Enter and Escape both press OK.
    auto* info = panel->add_component<frontend::DialogInfo>();
    info->name = "goals";
    info->title = Ref<Text>(title->get_component<Text>());
    info->buttons = {{"ok", Ref<Button>(button)}};
    info->main = info->back = "ok";
    info->space_is_main = true;  // as the board's own Enter and Space did before play
    canvas->set_active(false);
}

void goals_part::build_goal_lines(int pending) {
    const int n = static_cast<int>(goal_toggle_list.size());
    const bool use_star =
        self().star_score_selected == star_score::gain_one_star_for_each_win_condition_satisfied;
    // Built once: later openings only re-tick the lines, the pending one after its delay.
    if (n > 0 && goal_toggle_list[0]) {
        // The pending goal is left unticked even if it is satisfied: with both of two goals met
        // and pending 1, the first line is ticked and the second is not. A pending outside the
        // list, such as -1, holds nothing back.
        for (int j = 0; j < n; ++j)
            if (::goal_toggle* line = goal_toggle_list[static_cast<std::size_t>(j)].get())
                line->Done(j != pending && win_conditions_satisfied[static_cast<std::size_t>(j)]);
        return;
    }
    GameObject* tpl = goal_toggle.get();
    Transform* parent = goals_screen_list.get();
    if (!tpl || !parent) return;
    for (int j = 0; j < n; ++j) {
        // The copy's refs must name its own children and not the template's, which is what
        // goal_toggle::remap is for; otherwise the Toggle and text set below would land on the
        // template.
        GameObject* copy = GameObject::instantiate(*tpl, parent);
        copy->set_name("goal_" + std::to_string(j));
        // Each line sits one line height under the one before it.
        if (auto* rt = copy->get_component<RectTransform>())
            rt->anchored_position = tpl->get_component<RectTransform>()->anchored_position +
                                    Vec2{0, -kLineHeight * static_cast<float>(j)};
        auto* line = copy->get_component<::goal_toggle>();
        // A copy without the component leaves its entry in goal_toggle_list empty, which is why
        // the re-tick loop above tests each one.
        if (!line) continue;
        // The tick box is a toggle the player cannot flip: only reaching the goal ticks it.
        if (Image* on = line->image_on.get()) {
            GameObject& box = on->game_object().transform().parent()->game_object();
            auto* toggle = box.add_component<Toggle>();
            toggle->interactable = false;
            // The toggle's graphic is the tick alone, so the box around it stays visible in either
            // state.
            toggle->graphic = Ref<GameObject>(&on->game_object());
            line->my_toggle = Ref<Toggle>(toggle);
        }
        copy->set_active(true);
        goal_toggle_list[static_cast<std::size_t>(j)] = Ref<::goal_toggle>(line);
        // Comes after my_toggle is set, since Setup ends by ticking the line through it. The star
        // sprites replace box and tick when each satisfied win condition earns a star.
        line->Setup(goal_text(j), j != pending && win_conditions_satisfied[static_cast<std::size_t>(j)],
                    use_star);
    }
    // The panel grows with its lines.
    if (Transform* list = goals_screen_list.get())
        if (Transform* panel = list->parent())
            if (auto* prt = panel->game_object().get_component<RectTransform>())
                prt->size_delta.y =
                    kTitleSpace + kButtonSpace + kLineHeight * static_cast<float>(std::max(n, 1));
}

void goals_part::show_goals_screen(bool show) {
    GameObject* screen = goals_screen.get();
    if (!screen) return;
    // The state before the change is kept because set_active overwrites it, and the pop below must
    // run only when the window goes from hidden to shown.
    const bool was = screen->active_self();
    screen->set_active(show);
    // The window is entered in or taken off the dialog list on every call, also when its state
    // does not change. The backdrop is looked up by name, so "modelPanel" must match the name
    // given in make_goals_screen.
    if (Transform* list = goals_screen_list.get())
        if (Transform* panel = list->parent())
            if (Transform* backdrop = screen->transform().find("modelPanel"))
                DialogAction::List(&backdrop->game_object(),
                                   panel->game_object().get_component<RectTransform>(), show);
    if (!show || was || !goals_screen_list) return;
    // A short pop of the panel as it appears.
    if (Transform* list = goals_screen_list.get())
        if (Transform* panel = list->parent()) {
            GameObject& p = panel->game_object();
            // A pop still running from an earlier opening is stopped first, or two tweens would
            // drive the same scale.
            kill_tweens(p);
            panel->set_local_scale(Vec3::one() * 0.85f);
            // Grows the panel from 0.85 to full size; OutBack goes slightly past 1 before it
            // settles. Naming the panel's object as target ties the tween to it, for the
            // kill_tweens call above.
            tween::scale(*panel, 1.0f, kPopSeconds)->set_ease(Ease::OutBack).set_target(&p);
        }
}

// ---- The target-score bar ----

void goals_part::make_target_score_bar() {
    // The slider alone decides whether a bar is built, so a scene with its own slider gets no
    // second one.
    if (target_score_slider) return;
    GameObject* canvas = GameObject::create("target_score");
    canvas->add_component<Canvas>()->sorting_order = 1;
    canvas->add_component<RectTransform>()->stretch();
    // Top right, level with the coin counter.
    GameObject* bar = GameObject::create("target_score_slider", &canvas->transform());
    // Anchored to the top right corner: the right edge is 28 in from the screen's side, and the
    // bar covers 26 to 90 below the top.
    add_rect(bar, {1, 1}, {1, 0.5f}, {-28, -58}, {420, 64});
    Image* back = add_image(bar, load_sprite("Textures/UI/board_panel"));
    back->type = Image::Type::sliced;
    back->slice_border = 32;
    auto* slider = bar->add_component<Slider>();
    GameObject* fill = GameObject::create("fill", &bar->transform());
    auto* fill_rt = fill->add_component<RectTransform>();
    fill_rt->stretch();
    // An inset of 10 on each side leaves the fill 400 x 44 inside the 420 x 64 bar, so the back
    // panel shows as a frame.
    fill_rt->set_offset_min({10, 10});
    fill_rt->set_offset_max({-10, -10});
    Image* fill_img = add_image(fill, nullptr);
    fill_img->color = Color::rgb8(242, 180, 40);
    fill_img->type = Image::Type::filled;
    fill_img->fill_amount = 0;
    Ref<Image> fill_ref(fill_img);
    // The fill follows the slider through this listener. Both are held as refs and tested, and the
    // value is read from the slider, not from the argument.
    slider->on_value_changed.push_back([fill_ref, s = Ref<Slider>(slider)](float) {
        Image* f = fill_ref.get();
        Slider* sl = s.get();
        if (!f || !sl) return;
        const float span = sl->max_value - sl->min_value;
        // The share of the range reached, held between 0 and 1: from 0 to 200, a value of 50 gives
        // 0.25. An empty or reversed range gives 0 instead of a division by zero.
        f->fill_amount = span > 0 ? std::clamp((sl->value() - sl->min_value) / span, 0.0f, 1.0f) : 0.0f;
    });
    GameObject* label = GameObject::create("target_score_text", &bar->transform());
    label->add_component<RectTransform>()->stretch();
    Text* text = add_text(label, 32, Text::Align::center, Color::white());
    text->outline = Color(0, 0, 0, 0.75f);
    target_score_slider = Ref<Slider>(slider);
    // A score text the scene already has is kept, and the label made here then stays without a ref
    // to it.
    if (!target_score_text) target_score_text = Ref<Text>(text);
    // The bar starts hidden and has to be switched on by whoever needs a target score shown.
    bar->set_active(false);
}
