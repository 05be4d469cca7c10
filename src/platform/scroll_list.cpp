/*
 * Shows a row of pages through a small set of reused cells. The state is pos_, the fractional page
 * in view, and target_, the page to rest on; drags, glides, the wheel and item changes alter these
 * and then call sync(). That pass releases cells outside the window into pools by kind, fills the
 * pages that entered it, and shifts the content object by the position. Callbacks can call back
 * into the list at nearly every step, so loops run over copies and cells are checked again after
 * each callback.
 */
#include "platform/scroll_list.hpp"

#include <algorithm>
#include <cmath>

#include "platform/log.hpp"
#include "platform/time.hpp"

namespace pellavo {

namespace {
constexpr double kFlickWindow = 0.1;  // seconds of a drag's end that set its speed
constexpr int kMaxSyncPasses = 4;     // init callbacks that page the list settle within these

// Fast at first, slowing to a stop: halfway through the time, u = 0.5 gives 1 - 0.125 = 0.875 of
// the way.
float ease_out(float u) {
    float v = 1 - std::clamp(u, 0.0f, 1.0f);
    return 1 - v * v * v;
}
}  // namespace

void ScrollList::awake() {
    if (!game_object().get_component<Graphic>()) game_object().add_component<Image>()->color = Color::clear();
    content();
}

// Makes the content object on first use, and again if the reference has gone empty.
RectTransform* ScrollList::content() {
    GameObject* g = content_.get();
    if (!g) {
        g = GameObject::create("content", &transform());
        g->add_component<RectTransform>()->stretch();
        content_ = Ref<GameObject>(g);
    }
    return g->get_component<RectTransform>();
}

Vec2 ScrollList::page_size() const {
    auto* rt = game_object().get_component<RectTransform>();
    if (!rt) return {Camera::kReferenceWidth, Camera::kReferenceHeight};
    Rect r = rt->local_rect();
    return {r.width, r.height};
}

void ScrollList::set_cells(int count, CellFactory make, CellInit init, CellKind kind) {
    // Pooled cells must go as well as live ones, since they were built by the old factory.
    for (auto& l : live_)
        if (GameObject* g = l.cell.get()) GameObject::destroy(g);
    for (auto& [k, cells] : pool_)
        for (auto& c : cells)
            if (GameObject* g = c.get()) GameObject::destroy(g);
    live_.clear();
    pool_.clear();
    made_ = 0;
    make_failed_logged_ = false;
    make_ = std::move(make);
    init_ = std::move(init);
    kind_ = std::move(kind);
    set_item_count(count);
}

void ScrollList::set_item_count(int count) {
    count_ = std::max(0, count);
    // Collected first because release() erases from live_, which would break a loop over it.
    std::vector<Live> gone;
    for (auto& l : live_)
        if (l.index >= count_) gone.push_back(l);
    for (auto& l : gone) release(l);
    // With 3 items left, a target of 5 becomes page 2; an empty list rests on page 0. A running
    // glide is restarted from the clamped position.
    int page = std::clamp(target_, 0, std::max(0, count_ - 1));
    pos_ = std::clamp(pos_, 0.0f, max_pos());
    if (gliding_)
        glide_to(page);
    else
        target_ = page;
    sync();
}

void ScrollList::refresh() {
    Vec2 size = page_size();
    // live_items() returns a copy, so init_ may page or change the list. Each cell is looked up
    // again by index, and the Ref tells whether init_ destroyed it.
    for (int index : live_items()) {
        GameObject* g = cell(index);
        if (!g) continue;
        Ref<GameObject> ref(g);
        if (init_) init_(index, *g);
        if (ref) send_size(*g, size);
    }
}

void ScrollList::go_to_page(int page, bool animate) {
    if (dragging_) return;  // the drag decides where it lands
    page = std::clamp(page, 0, std::max(0, count_ - 1));
    // A snap_seconds of zero jumps straight there, which also keeps update() from dividing by it.
    if (!animate || snap_seconds <= 0) {
        target_ = page;
        pos_ = static_cast<float>(page);
        gliding_ = false;
    } else {
        glide_to(page);
    }
    sync();
}

void ScrollList::glide_to(int page) {
    target_ = page;
    // Starting from the current position lets a new target in mid-glide take over without a jump.
    glide_from_ = pos_;
    glide_t_ = 0;
    gliding_ = pos_ != static_cast<float>(page);
}

void ScrollList::bind_paging_buttons(Button* previous, Button* next) {
    // The listeners hold a Ref, not a bare pointer, so a tap does nothing once the list is gone.
    Ref<ScrollList> self(this);
    if (previous)
        previous->add_listener([self] {
            if (ScrollList* s = self.get()) s->previous_page();
        });
    if (next)
        next->add_listener([self] {
            if (ScrollList* s = self.get()) s->next_page();
        });
}

GameObject* ScrollList::cell(int index) const {
    for (const auto& l : live_)
        if (l.index == index) return l.cell.get();
    return nullptr;
}

std::vector<int> ScrollList::live_items() const {
    std::vector<int> out;
    for (const auto& l : live_)
        if (l.cell) out.push_back(l.index);
    // live_ is in order of use, not of index.
    std::sort(out.begin(), out.end());
    return out;
}

int ScrollList::cells_pooled() const {
    int n = 0;
    for (const auto& [k, cells] : pool_)
        for (const auto& c : cells)
            if (c) ++n;
    return n;
}

void ScrollList::update() {
    if (gliding_) {
        glide_t_ += time().unscaled_delta_time;
        float u = glide_t_ / snap_seconds;
        if (u >= 1) {
            pos_ = static_cast<float>(target_);
            gliding_ = false;
        } else {
            pos_ = glide_from_ + (static_cast<float>(target_) - glide_from_) * ease_out(u);
        }
    }
    // Runs even without a glide, which is how a changed list size or a destroyed cell gets
    // noticed.
    sync();
}

std::array<float, 6> ScrollList::synced_for() const {
    const GameObject* g = content_.get();
    const RectTransform* box = g ? g->get_component<RectTransform>() : nullptr;
    const Vec2 size = page_size();
    // Everything the layout depends on, compared exactly by update_due_in(). The huge negative
    // number stands for a missing content box.
    return {pos_,   static_cast<float>(count_),       size.x,
            size.y, static_cast<float>(live_.size()), box ? box->anchored_position.x : -1e30f};
}

double ScrollList::update_due_in() const {
    if (gliding_ || !synced_ || *synced_ != synced_for()) return 0;
    // A cell destroyed from outside still counts in live_.size(), so the snapshot alone would miss
    // it.
    for (const auto& l : live_)
        if (!l.cell) return 0;
    return std::numeric_limits<double>::infinity();
}

void ScrollList::sync() {
    // Reached when a callback run by a sync pages or resizes the list. The outer call then makes
    // another pass instead of this one nesting inside it.
    if (syncing_) {
        resync_ = true;
        return;
    }
    syncing_ = true;
    for (int pass = 0; pass < kMaxSyncPasses; ++pass) {
        resync_ = false;
        sync_once();
        if (!resync_) break;
    }
    syncing_ = false;
    synced_ = synced_for();
    if (on_page && target_ != reported_page_) {
        // Stored before the call, so an on_page that pages the list again doesn't get the same
        // page reported twice.
        reported_page_ = target_;
        on_page(target_);
    }
}

void ScrollList::sync_once() {
    RectTransform* box = content();
    Vec2 size = page_size();
    // Cells destroyed from outside are simply forgotten.
    live_.erase(std::remove_if(live_.begin(), live_.end(), [](const Live& l) { return !l.cell; }),
                live_.end());
    int lo = 0, hi = -1;
    if (count_ > 0 && make_) {
        // One page beyond those in view on each side: at 2.0 the window is pages 1 to 3, at 2.4 it
        // is 1 to 4. With no items it stays empty and every cell is released.
        lo = std::max(0, static_cast<int>(std::floor(pos_)) - 1);
        hi = std::min(count_ - 1, static_cast<int>(std::ceil(pos_)) + 1);
    }
    std::vector<Live> gone;
    for (const auto& l : live_)
        if (l.index < lo || l.index > hi) gone.push_back(l);
    // Releasing comes before use() so that cells leaving on one side can serve the pages entering
    // on the other.
    for (const auto& l : gone) release(l);
    for (int i = lo; i <= hi; ++i) {
        if (!cell(i)) use(i);
        if (resync_) return;  // an init callback changed the list: start over
    }
    for (const auto& l : live_)
        if (GameObject* g = l.cell.get()) place(*g, l.index, size);
    // At page 2 with 1920 wide pages the content sits at x = -3840, which brings the cell placed
    // at 3840 to the list's left edge.
    box->anchored_position = {-pos_ * size.x, 0};
}

void ScrollList::use(int index) {
    int kind = kind_of(index);
    GameObject* g = nullptr;
    auto& pool = pool_[kind];
    // Pooled cells may have been destroyed meanwhile; empty references are dropped until a usable
    // one turns up.
    while (!g && !pool.empty()) {
        g = pool.back().get();
        pool.pop_back();
    }
    if (!g) {
        g = make_(index);
        if (!g) {
            // The item stays without a cell and is tried again on later syncs, so only the first
            // failure since set_cells() is logged.
            if (!make_failed_logged_)
                log_error("scroll list " + game_object().path() + ": no cell made for item " +
                          std::to_string(index));
            make_failed_logged_ = true;
            return;
        }
        ++made_;
    }
    Ref<GameObject> ref(g);
    // Entered before init_ runs, so that cell(index) already finds it from inside the callback.
    live_.push_back({index, kind, ref});
    if (init_) init_(index, *g);
    // The callback may have changed the items: go on only if the cell is still this item's.
    if (!ref || cell(index) != g) return;
    RectTransform* box = content();
    if (g->transform().parent() != &box->transform()) g->transform().set_parent(&box->transform(), false);
    Vec2 size = page_size();
    place(*g, index, size);
    g->set_active(true);
    if (ref) send_size(*g, size);
}

void ScrollList::place(GameObject& cell, int index, Vec2 size) {
    auto* rt = cell.get_component<RectTransform>();
    if (!rt) rt = cell.add_component<RectTransform>();
    // Anchored to the content's left edge over its full height, so size_delta sets the width
    // alone. Page 3 at 1920 wide starts at x = 5760.
    rt->anchor_min = {0, 0};
    rt->anchor_max = {0, 1};
    rt->pivot = {0, 0.5f};
    rt->anchored_position = {index * size.x, 0};
    rt->size_delta = {size.x, 0};
}

// The argument must be a copy, not an element of live_, because the matching element is erased
// before the cell is pooled.
void ScrollList::release(const Live& l) {
    auto it = std::find_if(live_.begin(), live_.end(),
                           [&](const Live& x) { return x.index == l.index && x.cell == l.cell; });
    if (it != live_.end()) live_.erase(it);
    if (GameObject* g = l.cell.get()) {
        g->set_active(false);
        pool_[l.kind].push_back(l.cell);
    }
}

void ScrollList::send_size(GameObject& cell, Vec2 size) {
    Ref<GameObject> ref(&cell);
    std::vector<Component*> comps;
    // A listener may remove components or destroy the cell. The copied pointers are only compared
    // with the current components until one is known to be still there.
    for (auto& c : cell.components()) comps.push_back(c.get());
    for (Component* c : comps) {
        if (!ref) return;
        bool still_there = false;
        for (auto& own : cell.components())
            if (own.get() == c) still_there = true;
        if (!still_there || !c->enabled()) continue;
        if (auto* listener = dynamic_cast<ScrollCellListener*>(c)) listener->scroll_cell_index(size);
    }
}

// ---- Drag and wheel ------------------------------------------------------------------------

void ScrollList::on_disable() {
    // The drag's end will not reach a hidden list: settle on the nearest page, which the next
    // update lays out (not now: the hierarchy is mid-change).
    if (!dragging_) return;
    dragging_ = false;
    target_ = std::clamp(static_cast<int>(std::lround(pos_)), 0, std::max(0, count_ - 1));
    pos_ = static_cast<float>(target_);
}

void ScrollList::on_begin_drag(Vec2 press_point) {
    // A press without a usable position starts no drag, so the moves and the release that follow
    // are ignored too.
    if (!std::isfinite(press_point.x)) return;
    dragging_ = true;
    gliding_ = false;
    wheel_ = 0;
    drag_from_pos_ = pos_;
    drag_from_x_ = press_point.x;
    samples_.assign(1, {time().unscaled_time, press_point.x});
}

void ScrollList::on_drag(Vec2 point) {
    if (!dragging_ || !std::isfinite(point.x)) return;
    float width = std::max(1.0f, page_size().x);
    // Measured from the start of the drag, not from the last move: 480 units to the left on a 1920
    // wide page adds 0.25. The clamp stops the drag at the first and last page.
    pos_ = std::clamp(drag_from_pos_ - (point.x - drag_from_x_) / width, 0.0f, max_pos());
    double now = time().unscaled_time;
    samples_.push_back({now, point.x});
    // Keep what the end of the drag may still need.
    while (samples_.size() > 2 && samples_[1].t < now - kFlickWindow) samples_.erase(samples_.begin());
    sync();
}

void ScrollList::on_end_drag(Vec2 point) {
    if (!dragging_) return;
    on_drag(point);
    // Must be cleared before go_to_page(), which refuses to act during a drag.
    dragging_ = false;
    if (!std::isfinite(point.x)) point.x = samples_.back().x;
    double now = time().unscaled_time;
    float speed = 0;
    // Speed runs from the oldest sample in the window to the release: 150 units left in 0.1
    // seconds is -1500, a flick at the default limit of 1000. A pointer held still before release
    // gives 0.
    for (const Sample& s : samples_)
        if (s.t >= now - kFlickWindow - 1e-9) {
            if (s.t < now) speed = static_cast<float>((point.x - s.x) / (now - s.t));
            break;
        }
    // The turn counts from the page where the drag began, so one drag moves at most one page. A
    // short, slow drag has step 0 and glides back.
    int from = static_cast<int>(std::lround(drag_from_pos_));
    float moved = pos_ - drag_from_pos_;
    int step = 0;
    if (std::fabs(speed) >= flick_speed)
        step = speed < 0 ? 1 : -1;  // the pointer went left: the next page comes in
    else if (moved > page_turn_fraction)
        step = 1;
    else if (moved < -page_turn_fraction)
        step = -1;
    go_to_page(from + step);
}

void ScrollList::on_wheel(Vec2, float steps) {
    if (dragging_ || steps == 0 || !std::isfinite(steps)) return;
    // Keeps the cast to int below in range.
    steps = std::clamp(steps, -1e6f, 1e6f);
    if ((wheel_ > 0) != (steps > 0)) wheel_ = 0;  // turning back starts afresh
    wheel_ += steps;
    // Fractions add up: three turns of 0.4 make 1.2, which turns one page and keeps 0.2 for later.
    int whole = static_cast<int>(wheel_);
    if (whole == 0) return;
    wheel_ -= static_cast<float>(whole);
    // Counts from the target, not the position, so quick steps during a glide add up.
    go_to_page(target_ + whole);
}

}  // namespace pellavo
