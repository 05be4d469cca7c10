/*
 * Builds the main menu scene and runs it: a paged list of area cells with level buttons, a top
 * bar, two dialogs and the circle mask that opens and closes the scene. A tap on an open level
 * fills in the confirm dialog, and its Yes pays, saves and closes the circle, after which the
 * area's scene is loaded. The profile in DataManager::Data is the shared state: buttons, badge,
 * coins and prices are read from it. Handlers first check that the scene is not closing and, where
 * it matters, which dialog is up. The builder has to make the mask before the controller, since
 * the controller starts the opening as soon as it is created.
 */
#include "frontend/main_menu.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frontend/circle_transition.hpp"
#include "frontend/daily_reward.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/dialog_registry.hpp"
#include "frontend/launcher.hpp"
#include "frontend/options.hpp"
#include "frontend/statistics_dialog.hpp"
#include "platform/clock.hpp"
#include "platform/log.hpp"
#include "platform/resources.hpp"
#include "platform/scene.hpp"
#include "platform/screen.hpp"
#include "platform/tween.hpp"
#include "profile/constants.hpp"
#include "profile/data_manager.hpp"
#include "profile/epoch.hpp"
#include "profile/number_format.hpp"
#include "services/ads_manager.hpp"
#include "services/analytics_events.hpp"
#include "services/sound_clips.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace frontend {

namespace {

// Kept outside the scene, so an installed opener survives the menu being built again. While it is
// empty, start() hides the shop button and ShowIAPDialog only logs.
std::function<void()> g_shop;
int g_shop_requests = 0;

// The mask covers the whole screen, corners too, once open at 1000 x 1000.
constexpr float kMaskDiameterPerUnit = 2.3f;
// The orders must stay menu, then dialogs, then mask: 0 and 10 both lie under
// CircleMask::kCanvasOrder (1000), so the closing circle covers an open dialog too.
constexpr int kMenuCanvasOrder = 0;
constexpr int kDialogCanvasOrder = 10;
// Shared by the grid's spacing in ScrollCellIndex and the row arithmetic in focus_key; both go
// wrong if the grid shows another number of columns.
constexpr int kLevelColumns = 7;

const Color kText = Color::rgb8(255, 255, 255);
const Color kDark = Color::rgb8(74, 44, 12);
const Color kShadow = Color(0, 0, 0, 0.55f);

RectTransform* add_rect(GameObject* g, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto* rt = g->add_component<RectTransform>();
    rt->place(anchor, pivot, pos, size);
    return rt;
}

// An empty sprite name leaves the image without art, which the dialog backdrop and the chart bars
// use as plain coloured rectangles. Images ignore the pointer unless asked, so decoration does not
// take taps meant for what lies below it.
Image* add_image(GameObject* g, const std::string& sprite, bool catches = false) {
    auto* img = g->add_component<Image>();
    if (!sprite.empty()) img->sprite = load_sprite(sprite);
    img->raycast_target = catches;
    return img;
}

Text* add_text(GameObject* g, const std::string& s, float size, bool bold = true, Color c = kText,
               Color outline = kShadow) {
    auto* t = g->add_component<Text>();
    t->text = s;
    t->font_size = size;
    t->bold = bold;
    t->color = c;
    t->outline = outline;
    return t;
}

// A child filling its parent.
GameObject* filled(const std::string& name, GameObject* parent) {
    GameObject* g = GameObject::create(name, &parent->transform());
    g->add_component<RectTransform>()->stretch();
    return g;
}

// A button with art and a caption (or none).
Button* add_button(GameObject* parent, const std::string& name, const std::string& art, Vec2 anchor,
                   Vec2 pivot, Vec2 pos, Vec2 size, const std::string& caption = {}, float font = 44) {
    GameObject* g = GameObject::create(name, &parent->transform());
    add_rect(g, anchor, pivot, pos, size);
    Image* img = add_image(g, art, true);
    // Icon buttons keep their art's proportions; a button with a caption lets the art fill the
    // whole size, so that the label has the full width it was laid out for.
    img->preserve_aspect = caption.empty();
    if (!caption.empty()) add_text(filled("label", g), caption, font);
    return g->add_component<Button>();
}

// The backdrop and the dialog rectangle are what DialogAction moves; body is the dialog's own
// object, given separately as the parent for its contents.
struct DialogParts {
    GameObject* backdrop;
    RectTransform* dialog;
    GameObject* body;
};

// A hidden backdrop and dialog panel, ready for DialogAction.
DialogParts make_dialog(GameObject* canvas, const std::string& name, Vec2 size) {
    GameObject* backdrop = filled("model" + name, canvas);
    // The backdrop starts fully transparent but still catches the pointer, so while a dialog is up
    // taps beside the panel do not reach the menu. It is created before the panel, which therefore
    // lies over it.
    auto* dim = add_image(backdrop, "", true);
    dim->color = Color(0, 0, 0, 0);
    GameObject* dialog = GameObject::create("dialog" + name, &canvas->transform());
    auto* rt = add_rect(dialog, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    Image* panel = add_image(dialog, "Textures/UI/panel", true);
    panel->type = Image::Type::sliced;
    panel->slice_border = 64;
    // Both objects start inactive and stay so until DialogAction::MoveIn is called for them;
    // contents can be added to the hidden panel meanwhile.
    backdrop->set_active(false);
    dialog->set_active(false);
    return {backdrop, rt, dialog};
}

// Anchor and pivot are both the panel's top centre, so a negative y in pos is the distance from
// the panel's top edge down to the line's top.
Text* dialog_line(GameObject* body, const std::string& name, Vec2 pos, Vec2 size, float font, Color c,
                  bool bold = true) {
    GameObject* g = GameObject::create(name, &body->transform());
    add_rect(g, {0.5f, 1}, {0.5f, 1}, pos, size);
    return add_text(g, "", font, bold, c, Color::clear());
}

// A cost group: an icon and its amount.
Text* cost_group(GameObject* body, const std::string& name, const std::string& icon, GameObject*& group) {
    // Hands the group back through the reference as well as returning its text, because GoPlay
    // switches whole groups on and off. The coin and ticket groups take the same place in the
    // dialog, so just one of them may be active at a time.
    group = GameObject::create(name, &body->transform());
    add_rect(group, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -10}, {360, 110});
    GameObject* pic = GameObject::create("icon", &group->transform());
    add_rect(pic, {0, 0.5f}, {0, 0.5f}, {20, 0}, {110, 110});
    add_image(pic, icon)->preserve_aspect = true;
    GameObject* amount = GameObject::create("amount", &group->transform());
    auto* rt = amount->add_component<RectTransform>();
    rt->stretch();
    // The amount starts after the icon: 20 units of margin, 110 of icon and a gap of 10 make 140.
    rt->set_left(140);
    Text* t = add_text(amount, "", 72, true, kDark, Color::clear());
    t->align = Text::Align::left;
    return t;
}

}  // namespace

// ---- safe area and shop hooks --------------------------------------------------------------------

ScreenSafeArea screen_safe_area() {
    // The engine core's screen: the desktop's --safe-area, the protocol's set_safe_area.
    return {pellavo::screen_width(), pellavo::screen_safe_area().width};
}

// Width lost to cut-outs, turned from screen pixels into menu units. With a screen 2400 wide and a
// safe width of 2280, the 120 lost pixels are 5% of kMenuScreenUnits. The result is the loss of
// both sides together, and callers apply it in full on the left and on the right, which keeps the
// layout symmetric.
float safe_area_cutout() {
    const ScreenSafeArea s = screen_safe_area();
    // Written as a negated comparison so that zero, a negative width and NaN all give 0 instead of
    // reaching the division.
    if (!(s.screen_width > 0)) return 0;
    return kMenuScreenUnits / s.screen_width * (s.screen_width - s.safe_width);
}

void set_shop_opener(std::function<void()> open) { g_shop = std::move(open); }
// Counts requests even when no opener is installed, since ShowIAPDialog raises it before looking
// at g_shop.
int shop_requests() { return g_shop_requests; }

// Levels 1 and 2 have a flat price whatever the area; from level 3 on the area sets it. Areas
// outside the table use its nearest end, and entry 0 is never read because the index starts at 1.
// The table needs at least two entries, or the clamp's bounds would cross.
int play_cost(int area, int level) {
    if (level < 3) return Constants::playCost2;
    const int i = std::clamp(area, 1, static_cast<int>(Constants::playCostArea.size()) - 1);
    return Constants::playCostArea[static_cast<std::size_t>(i)];
}

// ---- level buttons and area cells ---------------------------------------------------------------

void LevelButtonScript::setLevelText(int area_, int level_) {
    area = area_;
    level = level_;
    // Lock, won and current are worked out separately: the lock asks FreeForPlay, the other two
    // compare with MaxLevel. With MaxLevel 7, levels 1 to 7 are won and 8 is the current one. The
    // flags are a snapshot, so a change in the profile shows only after this runs again.
    IsLock = !DataManager::FreeForPlay(area_, level_);
    won = level_ <= DataManager::Data.MaxLevel;
    current = level_ == DataManager::Data.MaxLevel + 1;
    if (GameObject* l = imgLock.get()) l->set_active(IsLock);
    if (GameObject* w = imgWon.get()) w->set_active(won);
    if (GameObject* c = imgCurrent.get()) c->set_active(current);
    if (Text* t = text.get()) {
        t->game_object().set_active(!IsLock);
        t->text = std::to_string(level_);
    }
}

void LogoCellScript::Refresh() {
    Text* t = progressText.get();
    if (!t) return;
    // The clamp keeps the text sensible for a saved value below 0 or above totalLevel; anything at
    // or over the total reads as all levels won.
    const int won = std::clamp(DataManager::Data.MaxLevel, 0, Constants::totalLevel);
    t->text = won >= Constants::totalLevel
                  ? "Every level won! Stages wait at the top"
                  : std::to_string(won) + " of " + std::to_string(Constants::totalLevel) + " levels won";
}

MainMenuScript* AreaCellScript::menu() const {
    GameObject* g = MainObject.get();
    return g ? g->get_component<MainMenuScript>() : nullptr;
}

// Takes the area number counted from 1, while MyIndex counts from 0. It may run again on the same
// cell for another area, so it rewrites each button's level and listener rather than adding to
// them. Level numbers run on from first_level_of_cell in the order of the container's children.
void AreaCellScript::InitArea(int index, GameObject* mainObject) {
    MyIndex = index - 1;
    MainObject = Ref<GameObject>(mainObject);
    if (Text* t = areaText.get()) t->text = std::to_string(index);
    RectTransform* box = container.get();
    if (!box) return;
    const int n = box->transform().child_count();
    int level = first_level_of_cell(index, n);
    Ref<AreaCellScript> self(this);
    for (int i = 0; i < n; ++i) {
        GameObject& b = box->transform().child(i)->game_object();
        if (auto* script = b.get_component<LevelButtonScript>()) script->setLevelText(index, level);
        if (auto* button = b.get_component<Button>()) {
            // Without this, a second InitArea on the cell would leave the old listener in place,
            // and one tap would act for two levels.
            button->remove_all_listeners();
            const bool locked =
                b.get_component<LevelButtonScript>() && b.get_component<LevelButtonScript>()->IsLock;
            // The listener keeps its own copies of area, level and lock, because level goes on
            // counting in the loop. The cell is held through a Ref and looked up at the tap, so a
            // tap that outlives the cell does nothing.
            button->add_listener([self, index, level, locked] {
                if (AreaCellScript* cell = self.get()) {
                    if (locked)
                        cell->OnLockedLevelClicked(index, level);
                    else
                        cell->OnLevelClicked(index, level);
                }
            });
        }
        ++level;
    }
}

// Ignored while GoToPlaying is set: AfterOpen is then about to show the confirmation for the saved
// level, and a tap during the opening must not put another level in its place.
void AreaCellScript::OnLevelClicked(int area, int level) {
    MainMenuScript* m = menu();
    if (DataManager::GoToPlaying || !m || !m->takes_input()) return;
    m->PlaySoundButton();
    m->GoPlay(area, level);
}

void AreaCellScript::OnLockedLevelClicked(int area, int level) {
    MainMenuScript* m = menu();
    if (DataManager::GoToPlaying || !m || !m->takes_input()) return;
    m->PlaySoundButton();
    m->ShowLockDialog(area, level);
}

void ScrollAreaCallback::ScrollCellIndex(Vec2 size) {
    // The first size wins: later calls return at once, whatever size they bring, and layouts_
    // counts the calls that really laid the cell out.
    if (inited) return;
    const float W = size.x, H = size.y;
    if (LayoutElement* e = element.get()) {
        e->preferred_width = W;
        e->preferred_height = H;
    }
    // The grid starts at 336 of 1080 parts of the height, so 336 units down in a cell 1080 high
    // and 224 in one 720 high.
    const float top = 336 / (1080 / H);
    const float side = 60 + safe_area_cutout();
    if (RectTransform* c = container.get()) {
        c->set_top(top);
        c->set_bottom(2);
        c->set_left(side);
        c->set_right(side);
    }
    // The smaller of two limits, a ninth of the width or a fifth of the height after margins,
    // keeps the buttons square and inside the cell. For 1920 x 1080 they are 204.4 and 202, so a
    // button is 202 units.
    const float cell = std::min((W - 80) / 9, (H - 70) / 5);
    if (GridLayout* g = content.get()) {
        g->cell_size = {cell, cell};
        // What the seven buttons leave over is split among the six gaps between them. For 1920 x
        // 1080 without a cut-out that is (1840 - 120 - 1414 - 40) / 6, about 44 units.
        g->spacing.x = ((W - 80) - 2 * side - kLevelColumns * cell - 40) / (kLevelColumns - 1);
        // The rows share what is left below the title: a gap between them and under the last.
        const float free = H - top - 2;
        // Rounds up, so a part-filled last row counts as a row: 20 levels would give 26 / 7 = 3.
        // With three rows of 202 units in the 742 left at 1080 high, each gap is about 45; the
        // floor of 0 below keeps rows from overlapping when space runs out.
        const int rows = (kLevelsPerCell + kLevelColumns - 1) / kLevelColumns;
        g->spacing.y = std::max(0.0f, (free - static_cast<float>(rows) * cell) / static_cast<float>(rows));
    }
    inited = true;
    ++layouts_;
}

// ---- the menu controller ------------------------------------------------------------------------

void MainMenuScript::awake() {
    // Dialog state is reset before anything in this scene can show a dialog, since the input
    // handlers ask IsShowDialog and must not see what the scene before left.
    DialogAction::ResetForNewScene();
    this_main = this;
    Ref<MainMenuScript> self(this);
    // Needs mask to be set already, which is why it comes in through the constructor while the
    // other references are filled in later. The callback goes through a Ref, so it does nothing if
    // the menu is gone when the circle has opened.
    open_circle(game_object(), mask.get(), [self] {
        if (self) self->AfterOpen();
    });
}

void MainMenuScript::on_destroy() {
    // Clears the pointer only if it is still this menu's: a newer menu may have set it in its own
    // awake, and that one must stay.
    if (this_main == this) this_main = nullptr;
}

void MainMenuScript::start() {
    if (Text* t = coinText.get()) t->text = profile::format_n0(DataManager::Data.Golds);
    // Read once here, so an opener installed after start does not bring the button back until the
    // menu is built again.
    if (GameObject* shop = shopButton.get()) shop->set_active(static_cast<bool>(g_shop));
    const float x = safe_area_cutout();
    // Positive x moves the left arrow inward from its edge; the right arrow is anchored to the
    // other edge, hence the minus.
    if (RectTransform* l = buttonLeft.get()) l->anchored_position.x = x;
    if (RectTransform* r = buttonRigh.get()) r->anchored_position.x = -x;
    UpdateBadge();
}

void MainMenuScript::update() {
    UpdateBadge();
    // The mouse leads again: the ring waits for the next key.
    const Vec2 p = input().pointer_position;
    // Compares with the position saved by show_focus, so a mouse that merely rests somewhere does
    // not hide the ring.
    if (focus_index_ >= 0 && (p.x != focus_pointer_.x || p.y != focus_pointer_.y)) hide_focus();
}

namespace {
// Number of bonuses ready, 0 to 2: one for the timed coins, one for the daily bonus when its last
// date lies before today's. Both UpdateBadge and update_due_in use it, so what is drawn and when
// it is next redrawn cannot follow different rules.
int badge_for(std::int64_t now) {
    int count = 0;
    if (Epoch::elapsed_since(DataManager::Data.timeBonusCoinBegin, now) >= Constants::TimeBonusClaimMinute)
        ++count;
    if (DataManager::Data.lastDailyBonusDate < Epoch::date_number(now)) ++count;
    return count;
}
}  // namespace

// Tells how long update can wait: 0 when the pointer has moved off the ring's saved position or
// the badge is out of date, else the time to the next moment the count can rise. With both bonuses
// ready nothing is left to wait for, and the answer is infinity.
double MainMenuScript::update_due_in() const {
    const Vec2 p = input().pointer_position;
    if (focus_index_ >= 0 && (p.x != focus_pointer_.x || p.y != focus_pointer_.y)) return 0;
    const std::int64_t now = Epoch::CurrentSeconds();
    if (badge_for(now) != badge_) return 0;
    double due = std::numeric_limits<double>::infinity();
    const std::int64_t waited = Epoch::elapsed_since(DataManager::Data.timeBonusCoinBegin, now);
    if (waited < Constants::TimeBonusClaimMinute)
        due = static_cast<double>(Constants::TimeBonusClaimMinute - waited);
    // Today's bonus is taken, so the next change is at the day's end. The integer division finds
    // the day: at second 90000 it is day 1, the next starts at 172800, and the wait is 82800.
    if (DataManager::Data.lastDailyBonusDate >= Epoch::date_number(now))
        due = std::min(due, static_cast<double>((now / 86400 + 1) * 86400 - now));
    return std::max(0.0, due);
}

void MainMenuScript::UpdateBadge() {
    const std::int64_t now = Epoch::CurrentSeconds();
    const int count = badge_for(now);
    // Stored for update_due_in, which compares it with a fresh count; without it an update would
    // be due at every check.
    badge_ = count;
    if (GameObject* b = inBox.get()) b->set_active(count > 0);
    if (Text* t = inBoxText.get()) t->text = std::to_string(count);
}

bool MainMenuScript::takes_input() const { return !scene_closing(); }

void MainMenuScript::AfterOpen() {
    SoundManager::Instance().PlayMusic(SoundClips::musicMain);
    if (DataManager::GoToPlaying) {
        // Cleared before the dialog is shown, as the level buttons ignore taps for as long as it
        // is set. The request opens the confirmation for the saved level; it does not start the
        // level by itself.
        DataManager::GoToPlaying = false;
        GoPlay(DataManager::Data.currentArea, DataManager::Data.CurrentLevel);
    }
}

void MainMenuScript::AfterClose() { load_scene("area_" + std::to_string(areaChoose)); }

// The order of the checks matters. While the scene closes, keys are swallowed by returning true.
// With a dialog up or Ctrl or Alt held they are passed on unhandled. The focus ring then has first
// claim on the arrows, and only what it declines turns the page.
bool MainMenuScript::on_key(const KeyPress& key) {
    if (!takes_input()) return true;
    if (DataManager::IsShowDialog() || key.ctrl || key.alt) return false;
    if (focus_key(key)) return true;
    if (key.name == "left" || key.name == "pageup") {
        PageLeft();
        return true;
    }
    if (key.name == "right" || key.name == "pagedown") {
        PageRight();
        return true;
    }
    return false;
}

// Returns null at the first missing link, which is normal and not an error: the page's cell may
// not exist, may be the logo cell without an AreaCellScript, or may have fewer buttons than index.
LevelButtonScript* MainMenuScript::focus_button(int page, int index) const {
    ScrollList* l = list.get();
    GameObject* cell = l ? l->cell(page) : nullptr;
    auto* area = cell ? cell->get_component<AreaCellScript>() : nullptr;
    RectTransform* box = area ? area->container.get() : nullptr;
    if (!box || index < 0 || index >= box->transform().child_count()) return nullptr;
    return box->transform().child(index)->game_object().get_component<LevelButtonScript>();
}

// Returns 0 when no ring counts as shown. That includes a ring left behind on another page after
// the list was dragged: focus_index_ is still set then, but focus_page_ no longer matches, and the
// next up or down starts afresh.
int MainMenuScript::focused_level() const {
    const GameObject* ring = focusRing.get();
    if (!ring || !ring->active_in_hierarchy() || focus_index_ < 0 || !list || focus_page_ != list->page())
        return 0;
    const LevelButtonScript* b = focus_button(focus_page_, focus_index_);
    return b ? b->level : 0;
}

void MainMenuScript::show_focus(int page, int index) {
    LevelButtonScript* b = focus_button(page, index);
    GameObject* ring = focusRing.get();
    // A place without a button hides the ring instead of leaving it on the old one, so callers can
    // pass a page whose cell is not there.
    if (!b || !ring) return hide_focus();
    focus_index_ = index;
    focus_page_ = page;
    focus_pointer_ = input().pointer_position;
    // The ring becomes a child of the button and is stretched over it, so it follows the button's
    // size and moves with the page without code of its own.
    ring->transform().set_parent(&b->transform(), false);
    ring->set_active(true);
}

void MainMenuScript::hide_focus() {
    if (GameObject* ring = focusRing.get()) {
        // Takes the ring back under the controller, so it no longer hangs in a cell that belongs
        // to the list.
        ring->transform().set_parent(&game_object().transform(), false);
        ring->set_active(false);
    }
    focus_index_ = -1;
}

// Returns true when the key was used, also when it had nowhere to go. Without a ring only up and
// down are taken, to bring it out; left, right and the page keys then fall through to on_key's
// paging.
bool MainMenuScript::focus_key(const KeyPress& key) {
    ScrollList* l = list.get();
    if (!l) return false;
    const int page = l->page();
    const bool shown = focused_level() > 0;
    const int n = kLevelsPerCell;
    if (!shown) {
        if (key.name != "up" && key.name != "down") return false;
        // The ring starts on the next level to play when this page has it, else on the first.
        int start = 0;
        for (int i = 0; i < n; ++i)
            if (LevelButtonScript* b = focus_button(page, i); b && b->current) start = i;
        show_focus(page, start);
        return true;
    }
    const int row = focus_index_ / kLevelColumns;
    if (key.name == "enter" || key.name == "space") {
        // Taps the button's object rather than calling GoPlay, so the listener set in InitArea
        // still chooses between the confirmation and the lock message.
        if (LevelButtonScript* b = focus_button(page, focus_index_)) tap_object(b->game_object());
        return true;
    }
    if (key.name == "up" || key.name == "down") {
        const int to = focus_index_ + (key.name == "up" ? -kLevelColumns : kLevelColumns);
        // Past the top or bottom row the ring stays put, and the key still counts as used.
        if (to >= 0 && to < n) show_focus(page, to);
        return true;
    }
    if (key.name == "left" || key.name == "right") {
        const bool left = key.name == "left";
        const int to = focus_index_ + (left ? -1 : 1);
        // Checks the row as well as the range: from 13, right gives 14, which is row 2 and not row
        // 1. The test for to >= 0 is needed too, because -1 / 7 is 0 in C++ and would pass as the
        // first row.
        const bool in_row = to >= 0 && to < n && to / kLevelColumns == row;
        if (in_row) {
            show_focus(page, to);
            return true;
        }
        // Off the grid's edge: the same row of the neighbouring area, if there is one.
        const int next = page + (left ? -1 : 1);
        if (next < 0 || next >= kMenuAreaCells) return true;
        // Enters at the near side: right from 13 (row 1) lands on 7 of the next page, left from 7
        // on 13 of the previous one. The limit n - 1 covers a last row that is not full.
        const int entry = std::min(row * kLevelColumns + (left ? kLevelColumns - 1 : 0), n - 1);
        l->go_to_page(next);
        show_focus(next, entry);
        return true;
    }
    if (key.name == "pageup" || key.name == "pagedown") {
        const int next = page + (key.name == "pageup" ? -1 : 1);
        // Bounded by the whole list, unlike the arrows above, which stop at the last area: the
        // page keys can also reach the logo page, where there is no button to focus and the ring
        // is hidden.
        if (next < 0 || next >= l->item_count()) return true;
        l->go_to_page(next);
        if (next < kMenuAreaCells)
            show_focus(next, focus_index_);
        else
            hide_focus();
        return true;
    }
    return false;
}

void MainMenuScript::PageLeft() {
    // The arrow buttons call this directly, without passing through on_key, so the checks are made
    // here as well.
    if (!takes_input() || DataManager::IsShowDialog()) return;
    if (ScrollList* l = list.get()) l->previous_page();
}

void MainMenuScript::PageRight() {
    if (!takes_input() || DataManager::IsShowDialog()) return;
    if (ScrollList* l = list.get()) l->next_page();
}

// Stores the choice and its price and fills in the dialog; nothing is paid until StartToPlay.
// areaChoose and levelChoose must stay unchanged until then, as they decide what is saved and
// which scene is loaded.
void MainMenuScript::GoPlay(int area, int level) {
    areaChoose = area;
    levelChoose = level;
    if (Text* t = headerText.get()) t->text = "Level " + std::to_string(level);
    // This is the title of the message dialog, not of the confirmation. ShowNotEnoughCoins sets no
    // title of its own, so it shows the one put here.
    if (Text* t = dialogTitle.get()) t->text = " Level " + std::to_string(level);
    playCost = play_cost(area, level);
    if (Text* t = amountCoinText.get()) t->text = std::to_string(playCost);
    const int tickets = DataManager::Data.freeTick;
    // A ticket goes before coins: with 2 tickets the dialog shows the ticket group, \"1\" and \"of
    // 2 left\", and the coin price does not matter. StartToPlay keeps the same order.
    canPlay = tickets > 0 || DataManager::Data.Golds >= playCost;
    confirm_ticket_ = tickets > 0;
    if (GameObject* g = costCoin.get()) g->set_active(tickets <= 0);
    if (GameObject* g = costTicket.get()) g->set_active(tickets > 0);
    if (tickets > 0) {
        if (Text* t = amountTicketText.get()) t->text = "1";
        if (Text* t = ticketsLeftText.get()) t->text = "of " + std::to_string(tickets) + " left";
    }
    DialogAction::MoveIn(modelConfirm.get(), dialogConfirm.get(), nullptr, true);
}

void MainMenuScript::OnNoConfirmButtonClicked() {
    if (!takes_input() || !dialog_is_up(dialogConfirm.get())) return;
    DialogAction::MoveOut(modelConfirm.get(), dialogConfirm.get(), nullptr, true);
}

void MainMenuScript::OnYesConfirmButtonClicked() {
    // Once per showing: a second Yes while it slides out must not pay again.
    if (!takes_input() || !dialog_is_up(dialogConfirm.get())) return;
    Ref<MainMenuScript> self(this);
    // The choice is acted on after the dialog has slid out, so a following message does not appear
    // while this one is still moving. The menu may be gone or closing by then, hence the checks
    // inside.
    DialogAction::MoveOut(modelConfirm.get(), dialogConfirm.get(), [self] {
        MainMenuScript* m = self.get();
        if (!m || !m->takes_input()) return;
        // What the confirmation promised must still be there: a balance never goes below 0.
        const bool affordable = DataManager::Data.freeTick > 0 || DataManager::Data.Golds >= m->playCost;
        // canPlay is what held when the dialog opened, affordable is what holds now; both are
        // required before anything is paid.
        if (m->canPlay && affordable) {
            m->StartToPlay();
        } else {
            AnalyticsEvents::TrackEventNotEnoughCoins(Track::Category::SCENE_MENU_HOME, "Play New Level");
            m->ShowNotEnoughCoins();
        }
    });
}

// Expects the caller to have checked that a ticket or enough coins are there, since it subtracts
// without looking. The payment and the chosen level are saved before the circle starts to close,
// so the next scene starts from a profile that already has both.
void MainMenuScript::StartToPlay() {
    DataManager::Data.currentArea = areaChoose;
    DataManager::Data.CurrentLevel = levelChoose;
    if (DataManager::Data.freeTick > 0)
        DataManager::Data.freeTick -= 1;
    else
        DataManager::Data.Golds -= playCost;
    DataManager::Save();
    Ref<MainMenuScript> self(this);
    if (!close_circle(game_object(), mask.get(), "area_" + std::to_string(areaChoose), [self] {
            if (self) self->AfterClose();
        }))
        return;
    // The list stops following drags and the wheel too: nothing moves on the way out.
    if (ScrollList* l = list.get()) l->set_enabled(false);
}

// Shares its dialog with ShowNotEnoughCoins; the isAskMoreCoins flag is what tells
// OnOKButtonClicked which of the two was shown.
void MainMenuScript::ShowMessage(const std::string& title, const std::string& text) {
    if (Text* t = dialogTitle.get()) t->text = title;
    if (Text* t = description.get()) t->text = text;
    DialogAction::MoveIn(modelOK.get(), dialogOK.get(), nullptr, true);
}

void MainMenuScript::ShowLockDialog(int, int level) {
    ShowMessage(" Level " + std::to_string(level), "Complete previous\nlevel to unlock");
}

void MainMenuScript::ShowNotEnoughCoins() {
    // Makes OK lead on to the shop. OnOKButtonClicked clears the flag as soon as it is used, so
    // the next plain message just closes.
    isAskMoreCoins = true;
    if (Text* t = description.get()) t->text = "Not enought coin";
    DialogAction::MoveIn(modelOK.get(), dialogOK.get(), nullptr, true);
}

void MainMenuScript::OnOKButtonClicked() {
    if (!takes_input() || !dialog_is_up(dialogOK.get())) return;
    if (isAskMoreCoins) {
        isAskMoreCoins = false;
        Ref<MainMenuScript> self(this);
        // The shop opens after the message has moved out, and not at all if the scene has started
        // closing in the meantime.
        DialogAction::MoveOut(modelOK.get(), dialogOK.get(), [self] {
            if (MainMenuScript* m = self.get(); m && m->takes_input()) m->ShowIAPDialog();
        });
    } else {
        DialogAction::MoveOut(modelOK.get(), dialogOK.get());
    }
}

void MainMenuScript::OnOptionButtonClicked() {
    if (!takes_input() || DataManager::IsShowDialog()) return;
    AnalyticsEvents::TrackEventClick(Track::Category::SCENE_MENU_HOME, "Setting Button");
    ShowOptions();
}

// Does not check for input or open dialogs: the shop button's listener and the callback in
// OnOKButtonClicked have done so before they call it.
void MainMenuScript::ShowIAPDialog() {
    AnalyticsEvents::TrackEventClick(Track::Category::SCENE_MENU_HOME, "Shop Button");
    ++g_shop_requests;
    if (g_shop)
        g_shop();
    else
        log_info("menu: no coin shop is installed; nothing opens");
}

void MainMenuScript::ShowPurchaseFailDialog() { ShowMessage("Purchase", "Purchasing Fail"); }

void MainMenuScript::UpdateCoins(int coins) {
    if (coins == 0) return;
    // Taken before AddGolds, because the count-up needs the old balance to start from. The new one
    // is saved at once and does not wait for the animation.
    const int old = DataManager::Data.Golds;
    DataManager::AddGolds(coins);
    DataManager::Save();
    ShowCoinsFrom(old);
}

// Only the display moves; the balance must already have changed. The text grows to 1.2 in 0.2 s,
// counts from old to the present balance in 1 s and shrinks back in 0.2 s, 1.4 s in all. Each
// counting step looks the text up through its Ref.
void MainMenuScript::ShowCoinsFrom(int old) {
    Text* t = coinText.get();
    if (!t) return;
    const int now = DataManager::Data.Golds;
    Transform& tr = t->transform();
    Ref<Text> text(t);
    auto seq = tween::sequence();
    seq->append(tween::scale(tr, 1.2f, 0.2f));
    seq->append(tween::int_value(old, now, 1.0f, [text](int v) {
        if (Text* x = text.get()) x->text = profile::format_n0(v);
    }));
    seq->append(tween::scale(tr, 1.0f, 0.2f));
    seq->set_target(&t->game_object());
}

// The callback is for the reward alone: a cancelled video or none being loaded shows a message
// instead, and the callback is not run. An empty callback is allowed.
void MainMenuScript::ClaimVideoBonus(std::function<void()> callback) {
    AdsManager& ads = AdsManager::Instance();
    Ref<MainMenuScript> self(this);
    if (ads.IsRewardAdLoaded()) {
        ads.ShowRewardedAd(
            "",
            [callback] {
                if (callback) callback();
            },
            [self] {
                if (MainMenuScript* m = self.get()) m->ShowMessage("VIDEO", "Cancel watching video");
            });
    } else {
        AnalyticsEvents::TrackEventWatch(Track::Category::SCENE_MENU_HOME, Track::Result::Watch::NOVIDEO);
        ShowMessage("VIDEO", "No video availble");
    }
}

void MainMenuScript::PlaySoundButton() { SoundManager::Instance().PlaySoundButton(); }

// ---- building the scene -------------------------------------------------------------------------

namespace {

// Children are made from back to front: ring, face, number, lock, star. The state pictures all
// exist from the start, and setLevelText switches them on and off, so a button can be given
// another level without being rebuilt.
GameObject* make_level_button(GameObject* parent, int i) {
    GameObject* b = GameObject::create("level_" + std::to_string(i), &parent->transform());
    b->add_component<RectTransform>();
    // The ring round the level to play next sits behind the button, a little larger.
    GameObject* ring = GameObject::create("imgCurrent", &b->transform());
    auto* ring_rt = ring->add_component<RectTransform>();
    ring_rt->stretch();
    for (auto side : {&RectTransform::set_left, &RectTransform::set_right, &RectTransform::set_top,
                      &RectTransform::set_bottom})
        (ring_rt->*side)(-14);
    Image* glow = add_image(ring, "Textures/UI/panel");
    glow->type = Image::Type::sliced;
    glow->slice_border = 40;
    // The face is the one picture of the button that takes the pointer; the ring, lock and star
    // let taps through to it.
    add_image(filled("face", b), "Textures/UI/level_button", true);
    GameObject* number = filled("text", b);
    Text* t = add_text(number, "", 88, true, kText, Color::rgb8(20, 60, 16, 220));
    GameObject* lock = filled("imgLock", b);
    add_image(lock, "Textures/UI/level_locked");
    GameObject* star = GameObject::create("imgWon", &b->transform());
    add_rect(star, {1, 1}, {0.5f, 0.5f}, {-14, -14}, {62, 62});
    add_image(star, "Textures/UI/star")->preserve_aspect = true;
    auto* script = b->add_component<LevelButtonScript>();
    script->text = Ref<Text>(t);
    script->imgLock = Ref<GameObject>(lock);
    script->imgWon = Ref<GameObject>(star);
    script->imgCurrent = Ref<GameObject>(ring);
    b->add_component<Button>();
    return b;
}

// Makes an empty cell that fits any area: the number, levels and listeners come from InitArea, and
// the sizes and insets from ScrollCellIndex. The two scripts share the same container, one to find
// the buttons and the other to place the grid.
GameObject* make_area_cell() {
    GameObject* cell = GameObject::create("area_cell");
    cell->add_component<RectTransform>();
    auto* element = cell->add_component<LayoutElement>();
    GameObject* area = filled("areaObject", cell);
    // The area's title above its grid.
    GameObject* title = GameObject::create("title", &area->transform());
    add_rect(title, {0.5f, 1}, {0.5f, 1}, {0, -150}, {560, 130});
    Image* plate = add_image(title, "Textures/UI/board_panel");
    plate->type = Image::Type::sliced;
    plate->slice_border = 50;
    GameObject* word = GameObject::create("word", &title->transform());
    // The pivot is the word's right end, so it reaches from -240 to 60 about the plate's centre;
    // the number starts at 84 with its left end as pivot. The gap of 24 stays the same for one
    // digit or two.
    add_rect(word, {0.5f, 0.5f}, {1, 0.5f}, {60, 0}, {300, 120});
    Text* w = add_text(word, "AREA", 72);
    w->align = Text::Align::right;
    GameObject* number = GameObject::create("areaText", &title->transform());
    add_rect(number, {0.5f, 0.5f}, {0, 0.5f}, {84, 0}, {160, 120});
    Text* n = add_text(number, "", 84, true, Color::rgb8(255, 214, 92));
    n->align = Text::Align::left;

    GameObject* box = filled("container", area);
    auto* grid = box->add_component<GridLayout>();
    grid->child_alignment = {0.5f, 1};
    for (int i = 0; i < kLevelsPerCell; ++i) make_level_button(box, i);

    auto* script = cell->add_component<AreaCellScript>();
    script->areaObject = Ref<GameObject>(area);
    script->container = Ref<RectTransform>(box->get_component<RectTransform>());
    script->areaText = Ref<Text>(n);
    auto* callback = cell->add_component<ScrollAreaCallback>();
    callback->element = Ref<LayoutElement>(element);
    callback->container = script->container;
    callback->content = Ref<GridLayout>(grid);
    return cell;
}

GameObject* make_logo_cell() {
    GameObject* cell = GameObject::create("logo_cell");
    cell->add_component<RectTransform>();
    GameObject* logo = GameObject::create("logo", &cell->transform());
    add_rect(logo, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {1280, 480});
    add_image(logo, "Textures/UI/logo")->preserve_aspect = true;
    GameObject* progress = GameObject::create("progress", &cell->transform());
    add_rect(progress, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -330}, {1200, 140});
    Text* line = add_text(progress, "", 52);
    auto* script = cell->add_component<LogoCellScript>();
    script->progressText = Ref<Text>(line);
    cell->add_component<ScrollLogoCallback>();
    return cell;
}

}  // namespace

// Order matters in several places: the mask is laid out before the controller exists, the
// references are set before buttons and cells use them, and the list gets its cell functions and
// page handler before it is sent to a page.
void build_main_menu_scene() {
    GameObject* canvas = GameObject::create("MenuCanvas");
    canvas->add_component<Canvas>()->sorting_order = kMenuCanvasOrder;
    canvas->add_component<RectTransform>()->stretch();
    add_image(filled("table", canvas), "Textures/UI/table_0");

    // The list of areas spans the screen; cells are made as they come into view.
    GameObject* list_obj = filled("AreaList", canvas);
    auto* list = list_obj->add_component<ScrollList>();

    // Top bar: coins on the left, the bonus badge and the options button on the right.
    GameObject* coins = GameObject::create("coins", &canvas->transform());
    add_rect(coins, {0, 1}, {0, 1}, {70, -24}, {360, 84});
    Image* pill = add_image(coins, "Textures/UI/board_panel");
    pill->type = Image::Type::sliced;
    pill->slice_border = 40;
    GameObject* coin = GameObject::create("coin", &coins->transform());
    // The coin is centred on the pill's left edge, so 50 of its 100 units lie inside; the text's
    // inset of 66 clears it by 16.
    add_rect(coin, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    add_image(coin, "Textures/UI/coin")->preserve_aspect = true;
    GameObject* coin_text = GameObject::create("coinText", &coins->transform());
    auto* ct_rt = coin_text->add_component<RectTransform>();
    ct_rt->stretch();
    ct_rt->set_left(66);
    ct_rt->set_right(20);
    Text* coin_label = add_text(coin_text, "", 46);
    coin_label->align = Text::Align::left;

    // The bar's left part is placed by hand: the coins end at 70 + 360 = 430, and the shop button
    // follows 14 units later at 444. A wider pill means moving the button too.
    Button* shop = add_button(canvas, "shopButton", "Textures/UI/button_round_green", {0, 1}, {0, 1},
                              {444, -18}, {96, 96});
    GameObject* cart = filled("icon", &shop->game_object());
    cart->get_component<RectTransform>()->set_left(14);
    cart->get_component<RectTransform>()->set_right(14);
    cart->get_component<RectTransform>()->set_top(12);
    cart->get_component<RectTransform>()->set_bottom(16);
    add_image(cart, "Textures/UI/icon_shop")->preserve_aspect = true;

    Button* options = add_button(canvas, "optionButton", "Textures/UI/button_round_blue", {1, 1}, {1, 1},
                                 {-28, -20}, {110, 110});
    GameObject* gear = filled("icon", &options->game_object());
    gear->get_component<RectTransform>()->set_left(16);
    gear->get_component<RectTransform>()->set_right(16);
    gear->get_component<RectTransform>()->set_top(14);
    gear->get_component<RectTransform>()->set_bottom(18);
    add_image(gear, "Textures/UI/icon_settings")->preserve_aspect = true;

    // Statistics: a round button with three bars of a chart drawn on it.
    Button* stats = add_button(canvas, "statsButton", "Textures/UI/button_round_blue", {1, 1}, {1, 1},
                               {-290, -20}, {110, 110});
    for (int i = 0; i < 3; ++i) {
        GameObject* bar = GameObject::create("bar" + std::to_string(i), &stats->game_object().transform());
        // Heights are 22, 36 and 50 and the centres -22, 0 and 22. The pivot is at the bottom, so
        // the bars share one base line at -26, with 6 units between bars 16 wide.
        const float h = 22.0f + 14.0f * static_cast<float>(i);
        add_rect(bar, {0.5f, 0.5f}, {0.5f, 0}, {-22.0f + 22.0f * static_cast<float>(i), -26}, {16, h});
        Image* img = add_image(bar, "");
        img->color = Color::rgb8(255, 255, 255);
        img->raycast_target = false;
    }

    GameObject* gift = GameObject::create("bonus", &canvas->transform());
    add_rect(gift, {1, 1}, {1, 1}, {-160, -24}, {100, 100});
    // The gift's picture is what takes the pointer: without it the button has nothing to press.
    add_image(gift, "Textures/UI/icon_gift", true)->preserve_aspect = true;
    Button* bonus = gift->add_component<Button>();
    GameObject* in_box = GameObject::create("inBox", &gift->transform());
    add_rect(in_box, {1, 1}, {0.5f, 0.5f}, {-10, -14}, {52, 52});
    add_image(in_box, "Textures/UI/badge_count");
    Text* in_box_text = add_text(filled("inBoxText", in_box), "0", 32);

    // Paging buttons at the screen's edges, moved inward by any cut-out at start.
    Button* left = add_button(canvas, "buttonLeft", "Textures/UI/arrow_left", {0, 0.5f}, {0, 0.5f}, {0, -40},
                              {130, 150});
    Button* right = add_button(canvas, "buttonRigh", "Textures/UI/arrow_right", {1, 0.5f}, {1, 0.5f},
                               {0, -40}, {130, 150});

    // Dialogs sit on their own canvas over the list and the bar.
    GameObject* dialogs = GameObject::create("MenuDialogs");
    dialogs->add_component<Canvas>()->sorting_order = kDialogCanvasOrder;
    dialogs->add_component<RectTransform>()->stretch();

    DialogParts confirm = make_dialog(dialogs, "Confirm", {820, 600});
    Text* header = dialog_line(confirm.body, "headerText", {0, -50}, {700, 100}, 76, kDark);
    Text* ask = dialog_line(confirm.body, "ask", {0, -160}, {700, 60}, 40, kDark, false);
    ask->text = "Start this level for";
    GameObject* cost_coin = nullptr;
    GameObject* cost_ticket = nullptr;
    Text* amount_coin = cost_group(confirm.body, "costCoin", "Textures/UI/coin", cost_coin);
    Text* amount_ticket = cost_group(confirm.body, "costTicket", "Textures/UI/ticket", cost_ticket);
    // Hangs from the right edge of the ticket group, so it hides with the group. It starts at 360
    // - 160 = 200 units from the left, which leaves the amount 60 units after its own start at
    // 140.
    GameObject* left_obj = GameObject::create("ticketsLeft", &cost_ticket->transform());
    add_rect(left_obj, {1, 0.5f}, {0, 0.5f}, {-160, -4}, {260, 60});
    Text* tickets_left = add_text(left_obj, "", 38, false, kDark, Color::clear());
    tickets_left->align = Text::Align::left;
    // The centres are 170 units to either side and the buttons 290 wide, so Yes and No keep 50
    // units between them.
    Button* yes = add_button(confirm.body, "yes", "Textures/UI/button_green", {0.5f, 0}, {0.5f, 0}, {170, 50},
                             {290, 110}, "Yes");
    Button* no = add_button(confirm.body, "no", "Textures/UI/button_grey", {0.5f, 0}, {0.5f, 0}, {-170, 50},
                            {290, 110}, "No");

    DialogParts ok = make_dialog(dialogs, "OK", {820, 520});
    Text* title = dialog_line(ok.body, "dialogTitle", {0, -50}, {700, 100}, 72, kDark);
    Text* desc = dialog_line(ok.body, "description", {0, -170}, {720, 180}, 52, kDark, false);
    Button* ok_button = add_button(ok.body, "ok", "Textures/UI/button_green", {0.5f, 0}, {0.5f, 0}, {0, 50},
                                   {300, 110}, "OK");

    // The mask goes over everything, dialogs included.
    GameObject* mask = GameObject::create("mask");
    auto* mask_rt = mask->add_component<RectTransform>();
    // The mask starts shut and is laid out by hand, so the screen is covered before the first
    // update and the menu does not flash up ahead of the opening.
    mask_rt->size_delta = kCircleShutSize;
    auto* circle = mask->add_component<CircleMask>(CircleMask::Layer::ui);
    circle->diameter_per_unit = kMaskDiameterPerUnit;
    circle->layout();

    // The controller is an object of its own, outside both canvases. It holds the focus ring while
    // the ring is not in use.
    GameObject* controller = GameObject::create("MainMenuScript");
    auto* m = controller->add_component<MainMenuScript>(Ref<RectTransform>(mask_rt));
    // The opening has started; the scene's other references follow, as the designer's would.
    m->coinText = Ref<Text>(coin_label);
    m->buttonLeft = Ref<RectTransform>(left->game_object().get_component<RectTransform>());
    m->buttonRigh = Ref<RectTransform>(right->game_object().get_component<RectTransform>());
    m->optionButton = Ref<GameObject>(&options->game_object());
    m->modelConfirm = Ref<GameObject>(confirm.backdrop);
    m->dialogConfirm = Ref<RectTransform>(confirm.dialog);
    m->headerText = Ref<Text>(header);
    m->costCoin = Ref<GameObject>(cost_coin);
    m->amountCoinText = Ref<Text>(amount_coin);
    m->costTicket = Ref<GameObject>(cost_ticket);
    m->amountTicketText = Ref<Text>(amount_ticket);
    m->ticketsLeftText = Ref<Text>(tickets_left);
    m->inBox = Ref<GameObject>(in_box);
    m->inBoxText = Ref<Text>(in_box_text);
    m->modelOK = Ref<GameObject>(ok.backdrop);
    m->dialogOK = Ref<RectTransform>(ok.dialog);
    m->dialogTitle = Ref<Text>(title);
    m->description = Ref<Text>(desc);
    m->list = Ref<ScrollList>(list);
    m->shopButton = Ref<GameObject>(&shop->game_object());
    // The keyboard's focus ring: laid over the focused level button while the keys lead.
    GameObject* ring = GameObject::create("focus_ring", &controller->transform());
    auto* ring_rt = ring->add_component<RectTransform>();
    ring_rt->stretch();
    for (auto side : {&RectTransform::set_left, &RectTransform::set_right, &RectTransform::set_top,
                      &RectTransform::set_bottom})
        (ring_rt->*side)(-18);
    Image* glow = add_image(ring, "Textures/UI/selection");
    glow->type = Image::Type::sliced;
    glow->slice_border = 60;
    ring->set_active(false);
    m->focusRing = Ref<GameObject>(ring);

    // The listeners hold the menu through a Ref and look it up at each press, so a button pressed
    // after the menu is gone does nothing.
    Ref<MainMenuScript> self(m);
    auto bind = [self](Button* b, void (MainMenuScript::*handler)()) {
        b->add_listener([self, handler] {
            if (MainMenuScript* s = self.get()) (s->*handler)();
        });
    };
    bind(options, &MainMenuScript::OnOptionButtonClicked);
    // The checks and the click sound are here and not in ShowIAPDialog, which is also reached from
    // the not-enough-coins message, where a button has been pressed already.
    shop->add_listener([self] {
        if (MainMenuScript* s = self.get(); s && s->takes_input() && !DataManager::IsShowDialog()) {
            s->PlaySoundButton();
            s->ShowIAPDialog();
        }
    });
    register_scene_button("shop", shop);
    // The bonus dialog, opened from the gift beside the options.
    DailyRewardScript* daily = build_daily_reward(m, coin->get_component<RectTransform>());
    Ref<DailyRewardScript> daily_ref(daily);
    bonus->add_listener([self, daily_ref] {
        MainMenuScript* s = self.get();
        DailyRewardScript* r = daily_ref.get();
        if (s && r && s->takes_input() && !DataManager::IsShowDialog()) {
            s->PlaySoundButton();
            r->ShowMe();
        }
    });
    register_scene_button("bonus", bonus);
    stats->add_listener([self] {
        if (MainMenuScript* s = self.get(); s && s->takes_input() && !DataManager::IsShowDialog()) {
            s->PlaySoundButton();
            ShowStatistics();
        }
    });
    register_scene_button("statistics", stats);
    bind(left, &MainMenuScript::PageLeft);
    bind(right, &MainMenuScript::PageRight);
    bind(yes, &MainMenuScript::OnYesConfirmButtonClicked);
    bind(no, &MainMenuScript::OnNoConfirmButtonClicked);
    bind(ok_button, &MainMenuScript::OnOKButtonClicked);
    register_scene_button("options", options);
    // Stage mode lives in its own scene, "stages".
    Button* stages = add_button(canvas, "stagesButton", "Textures/UI/button_orange", {0.5f, 1}, {0.5f, 1},
                                {0, -22}, {300, 96}, "Stages", 44);
    stages->add_listener([self] {
        if (MainMenuScript* s = self.get(); s && s->takes_input() && !DataManager::IsShowDialog()) {
            s->PlaySoundButton();
            // Loads the scene directly, without close_circle, so the stage scene takes over with
            // no closing animation and no AfterClose.
            load_scene("stages");
        }
    });
    register_scene_button("stages", stages);
    register_scene_button("page_left", left);
    register_scene_button("page_right", right);

    // Describes the dialog by name, texts and buttons. main and back must each match a name in
    // buttons; the message dialog below has a single button and gives \"ok\" for both.
    auto* confirm_info = confirm.body->add_component<DialogInfo>();
    confirm_info->name = "confirm";
    confirm_info->title = Ref<Text>(header);
    confirm_info->text = Ref<Text>(ask);
    confirm_info->buttons = {{"yes", Ref<Button>(yes)}, {"no", Ref<Button>(no)}};
    confirm_info->main = "yes";
    confirm_info->back = "no";
    auto* ok_info = ok.body->add_component<DialogInfo>();
    ok_info->name = "message";
    ok_info->title = Ref<Text>(title);
    ok_info->text = Ref<Text>(desc);
    ok_info->buttons = {{"ok", Ref<Button>(ok_button)}};
    ok_info->main = "ok";
    ok_info->back = "ok";

    Ref<GameObject> menu_obj(controller);
    // Indices below kMenuAreaCells are areas, the rest the logo page. The last function gives the
    // two kinds different numbers, 0 and 1, matching the cell each index is made with. The list
    // counts from 0 and InitArea from 1, hence index + 1.
    list->set_cells(
        kMenuItems, [](int index) { return index < kMenuAreaCells ? make_area_cell() : make_logo_cell(); },
        [menu_obj](int index, GameObject& cell) {
            if (auto* area = cell.get_component<AreaCellScript>()) area->InitArea(index + 1, menu_obj.get());
            if (auto* logo = cell.get_component<LogoCellScript>()) logo->Refresh();
        },
        [](int index) { return index < kMenuAreaCells ? 0 : 1; });
    // The paging arrows show only where there is a page to go to.
    Ref<RectTransform> left_ref = m->buttonLeft, right_ref = m->buttonRigh;
    Ref<ScrollList> list_ref(list);
    // Holds Refs to the arrows and the list rather than the menu. It is set before go_to_page
    // below, so that the first page change can already set the arrows.
    list->on_page = [left_ref, right_ref, list_ref](int page) {
        if (RectTransform* l = left_ref.get()) l->game_object().set_active(page > 0);
        if (RectTransform* r = right_ref.get())
            if (ScrollList* s = list_ref.get()) r->game_object().set_active(page < s->item_count() - 1);
    };
    // Opens on the saved area: area 3 is page 2. A saved 0 goes to the first page, and an area
    // past the last goes to the last area's page, so the menu never opens on the logo.
    const int area = std::clamp(DataManager::Data.currentArea, 1, kMenuAreaCells);
    list->go_to_page(area - 1, false);
}

void register_main_menu_scene() { register_scene(kMenuScene, build_main_menu_scene); }

}  // namespace frontend
