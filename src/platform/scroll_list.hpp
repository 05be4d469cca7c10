#pragma once
// A horizontal list of pages, one item per page, a page as wide as the list. It spans the screen
// and clips nothing; only the page in view and its neighbours have cells.
//
//   auto* list = obj->add_component<ScrollList>();   // obj has a RectTransform under a canvas
//   list->set_cells(count, make, init, kind);
//
// - make(index) builds a new cell object (anywhere; the list takes it under its content).
// - kind(index) (optional) sorts cells into pools: a cell is reused only for items of its kind.
// - Every use and reuse of a cell runs init(index, cell) first, then the cell goes under the
//   content at its page and is activated, then every ScrollCellListener component on the cell
//   object gets scroll_cell_index(the list's size). Cells leaving the window are deactivated and
//   pooled, never destroyed while the list lives.
//
// Paging: go_to_page / next_page / previous_page, bound buttons, the wheel (one page per step)
// and drags, which follow the pointer and snap on release to the nearest page, or to the next
// one in the drag's direction when it went past page_turn_fraction of a page or was flicked
// faster than flick_speed. Drags and the wheel reach the list only where it (or one of its
// cells) is the topmost UI, so a dialog over it stops them. A press that turns into a drag taps
// nothing (see input.hpp). The list catches presses on its whole rectangle: it gets a clear
// Image when its object has no graphic.
#include <array>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "platform/input.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace pellavo {

// A component on a cell that wants the list's size whenever the cell is (re)used.
class ScrollCellListener {
  public:
    virtual ~ScrollCellListener() = default;
    virtual void scroll_cell_index(Vec2 list_size) = 0;
};

class ScrollList : public Component, public DragHandler, public WheelHandler {
  public:
    using CellFactory = std::function<GameObject*(int index)>;
    using CellInit = std::function<void(int index, GameObject& cell)>;
    using CellKind = std::function<int(int index)>;

    float snap_seconds = 0.3f;        // a page turn's glide (unscaled time)
    float page_turn_fraction = 0.2f;  // of a page
    float flick_speed = 1000;         // layout units per second

    // Replaces the items: every cell made so far is destroyed; the page stays where it was,
    // within the new count.
    void set_cells(int count, CellFactory make, CellInit init = {}, CellKind kind = {});
    // Keeps the cells of items that remain.
    void set_item_count(int count);
    int item_count() const { return count_; }
    // Runs init and the size message again on every live cell (after the items' data changed).
    void refresh();

    int page() const { return target_; }     // the page at rest, or the one it glides to
    float position() const { return pos_; }  // in pages, fractional while moving
    bool moving() const { return gliding_ || dragging_; }
    void go_to_page(int page, bool animate = true);
    void next_page() { go_to_page(target_ + 1); }
    void previous_page() { go_to_page(target_ - 1); }
    // Taps on these page the list (either may be null).
    void bind_paging_buttons(Button* previous, Button* next);
    // Told the page at rest or glided to, once at the first layout and whenever it changes.
    std::function<void(int page)> on_page;

    // The live cell of an item, or null.
    GameObject* cell(int index) const;
    std::vector<int> live_items() const;  // ascending
    int cells_made() const { return made_; }
    int cells_pooled() const;
    Vec2 page_size() const;
    RectTransform* content();

    void awake() override;
    void update() override;
    // Due while gliding, or when the position, the size or the cells moved since the last sync.
    double update_due_in() const override;
    void on_disable() override;
    void on_begin_drag(Vec2 press_point) override;
    void on_drag(Vec2 point) override;
    void on_end_drag(Vec2 point) override;
    void on_wheel(Vec2 point, float steps) override;

  private:
    struct Live {
        int index;
        int kind;
        Ref<GameObject> cell;
    };
    int kind_of(int index) const { return kind_ ? kind_(index) : 0; }
    float max_pos() const { return count_ > 0 ? static_cast<float>(count_ - 1) : 0.0f; }
    void sync();
    void sync_once();
    std::array<float, 6> synced_for() const;
    std::optional<std::array<float, 6>> synced_;
    void use(int index);
    void place(GameObject& cell, int index, Vec2 size);
    void release(const Live& l);
    void send_size(GameObject& cell, Vec2 size);
    void glide_to(int page);

    int count_ = 0;
    CellFactory make_;
    CellInit init_;
    CellKind kind_;
    Ref<GameObject> content_;
    std::vector<Live> live_;
    std::map<int, std::vector<Ref<GameObject>>> pool_;
    int made_ = 0;
    bool syncing_ = false, resync_ = false;
    bool make_failed_logged_ = false;

    float pos_ = 0;
    int target_ = 0;
    int reported_page_ = -1;
    bool gliding_ = false;
    float glide_from_ = 0, glide_t_ = 0;
    float wheel_ = 0;

    bool dragging_ = false;
    float drag_from_pos_ = 0, drag_from_x_ = 0;
    struct Sample {
        double t;
        float x;
    };
    std::vector<Sample> samples_;
};

}  // namespace pellavo
