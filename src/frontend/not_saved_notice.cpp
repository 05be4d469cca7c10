/*
 * Watches the engine's list of not-saved reports and shows those not yet shown as one line in a
 * strip at the top of the screen. update() spots a change by the generation number, joins the new
 * reports, shows the strip and counts its time down, while update_due_in() tells the engine when
 * the next update is needed. make_not_saved_notice() builds the objects and hands over the two
 * Refs that update() writes through.
 */
#include "frontend/not_saved_notice.hpp"

#include <limits>

#include "platform/not_saved.hpp"
#include "platform/resources.hpp"
#include "platform/time.hpp"

using namespace pellavo;

namespace frontend {

void NotSavedNotice::update() {
    // seen_ starts at the largest 64-bit value, so a first generation of 0 still counts as a
    // change.
    if (const std::uint64_t g = not_saved_generation(); g != seen_) {
        seen_ = g;
        const auto reports = not_saved_reports();
        if (reports.size() < said_) said_ = 0;  // a new run
        if (reports.size() > said_) {
            std::string text;
            // With one report shown and three in the list, the second and third are joined as "b;
            // c", and the first letter is then raised to give "B; c".
            for (std::size_t i = said_; i < reports.size(); ++i) text += (i > said_ ? "; " : "") + reports[i];
            if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
                text[0] = static_cast<char>(text[0] - 'a' + 'A');
            said_ = reports.size();
            if (Text* t = line.get()) t->text = text;
            if (GameObject* s = strip.get()) s->set_active(true);
            // A new report restarts the full time, even if an older line was still up.
            left_ = kShownSeconds;
        }
    }
    if (left_ <= 0) return;
    // Unscaled time, so a stopped or slowed game clock does not hold the strip on screen.
    left_ -= time().unscaled_delta_time;
    if (left_ <= 0)
        if (GameObject* s = strip.get()) s->set_active(false);
}

double NotSavedNotice::update_due_in() const {
    if (not_saved_generation() != seen_) return 0;
    return left_ > 0 ? left_ : std::numeric_limits<double>::infinity();
}

std::string NotSavedNotice::shown() const {
    const GameObject* s = strip.get();
    const Text* t = line.get();
    return s && t && s->active_self() ? t->text : std::string();
}

NotSavedNotice* make_not_saved_notice() {
    GameObject* canvas = GameObject::create("not_saved_notice");
    canvas->add_component<Canvas>()->sorting_order = 1000;  // over every dialog
    canvas->add_component<RectTransform>()->stretch();
    GameObject::dont_destroy_on_load(canvas);
    GameObject* strip = GameObject::create("strip", &canvas->transform());
    auto* rt = strip->add_component<RectTransform>();
    rt->anchor_min = {0, 1};
    rt->anchor_max = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->anchored_position = {0, 0};
    rt->size_delta = {0, 120};
    auto* back = strip->add_component<Image>();
    back->raycast_target = false;  // it tells, it takes no taps
    back->sprite = load_sprite("Textures/UI/table_0");
    back->color = Color(0.45f, 0.08f, 0.05f, 0.92f);
    GameObject* text = GameObject::create("line", &strip->transform());
    text->add_component<RectTransform>()->stretch();
    auto* t = text->add_component<Text>();
    t->font_size = 30;
    t->bold = true;
    t->color = Color(1, 1, 1, 1);
    strip->set_active(false);
    auto* notice = canvas->add_component<NotSavedNotice>();
    notice->strip = Ref<GameObject>(strip);
    notice->line = Ref<Text>(t);
    return notice;
}

}  // namespace frontend
