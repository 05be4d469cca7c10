/*
 * Shows two modal help dialogs over the current screen: a paged book whose text and pictures come
 * from one static table, and a list of keys. A show call checks its argument, builds the dialog if
 * its objects are gone, fills it and slides it in; buttons and keys then work on the same
 * file-level state. That state outlives the objects it refers to, so liveness is tested before the
 * shown flag is believed. A stored flag per level limits the automatic showing of a rule to one
 * time.
 */
#include "frontend/help_dialogs.hpp"

#include <algorithm>

#include "frontend/dialog_action.hpp"
#include "frontend/flow_dialog.hpp"
#include "platform/kv_store.hpp"
#include "platform/resources.hpp"
#include "profile/constants.hpp"

using namespace pellavo;

namespace frontend {

namespace {

const Color kBody = Color::rgb8(70, 48, 26);

// One page of the help book: what it is called, its picture and two lines. The rules come first,
// in their numbers' order, so a rule's page is its number.
struct help_page {
    const char* name;
    const char* picture;
    const char* line1;
    const char* line2;
};

// Indices 0 to 2 are looked up directly by rule number, so new pages belong after them. The length
// is not stored anywhere else: navigation and the page label follow the table.
const help_page kPages[] = {
    {"Chain", "Textures/UI/howto_chain", "Play a free card one rank above or below the pile's card.",
     "Ace and King are neighbours. Draw when none fits."},
    {"Sum 13", "Textures/UI/howto_sum13", "Pick two free cards worth 13: A = 1, J = 11, Q = 12.",
     "A King goes alone. Example: 6 + 7, A + Q or 2 + J."},
    {"Same rank", "Textures/UI/howto_same_rank", "Pick two free cards of the same rank.",
     "The pile's card can be one of the pair."},
    {"Webs", "Textures/Obstacles/web", "A web holds its card until every strand is torn.",
     "Chain: tap it with a pile card that fits. Pairs: pair it."},
    {"Bombs", "Textures/Obstacles/bomb", "A bomb counts down while nothing covers its card.",
     "Play the card before it reaches 0, or the board is lost."},
    {"Up and down cards", "Textures/Obstacles/up", "An up card rises one rank with every draw while free,",
     "a down card falls one. King and Ace wrap round."},
    {"Snake and knife", "Textures/Cards/snake", "A snake card can never be played.",
     "Tap a free knife card and it clears the snake."},
    {"Target", "Textures/UI/bonus_0", "Tap the target, then a free card: the card is removed.",
     "Each use spends a charge; the badge shows what is left."},
    {"Burst", "Textures/UI/bonus_1", "The burst removes a few free cards at once.",
     "It picks them at random and spares webbed cards."},
    {"Key", "Textures/UI/bonus_2", "Tap the key, then a webbed card:", "one strand of its web is torn."},
    {"Shuffle", "Textures/UI/bonus_3", "The free plain cards swap places at once.",
     "Use it when the cards that fit are out of reach."},
    {"Wild card", "Textures/Cards/wild", "The wild card beside the board fits any card.",
     "Tap it to put it on the pile. The first use is free."},
    {"Wild-card row", "Textures/Cards/wild_joker", "Wild cards you win wait in the row beside the board.",
     "Tap one to put it on the pile; a joker fits anything."},
};
constexpr int kPageCount = static_cast<int>(sizeof(kPages) / sizeof(kPages[0]));

const char* const kControlLines[] = {
    "Mouse: click a card, or drag it onto the pile or its partner",
    "Arrow keys: move the focus between the free cards",
    "Enter or Space: play the focused card     M: carry it",
    "D or Tab: draw from the stock     P: the pile",
    "H: ring the next move     Ctrl+Z or U: undo",
    "Escape: pause or back     Enter: the dialog's main button",
    "Menu: Up or Down shows the focus, the arrows move it",
    "Menu: Enter starts the level, Page Up/Down the next area",
    "How to play: Left and Right turn the pages",
    "F11: full screen     Ctrl+Q: quit",
};

// Serves both dialogs; the key list fills in only dialog, model and up, and leaves the page
// widgets null.
struct help_dialog {
    Ref<RectTransform> dialog;
    Ref<GameObject> model;
    Ref<Image> picture;
    Ref<Text> name;
    Ref<Text> line1;
    Ref<Text> line2;
    Ref<Text> page_text;
    Ref<GameObject> previous, next;
    int page = 0;
    // True from the start of the slide in to the start of the slide out. It means nothing once the
    // objects are gone, so it is read together with alive().
    bool up = false;
};

help_dialog g_how;
help_dialog g_controls;

// Places a text box at height y from the parent's centre, 16 units taller than its font (size 44
// gives a box of 60). The name is the object's, not the wording; the caller sets the text.
Text* add_line(RectTransform* parent, const char* name, float y, float size, bool bold = false) {
    GameObject* g = GameObject::create(name, &parent->transform());
    g->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {1040, size + 16});
    auto* t = g->add_component<Text>();
    t->font_size = size;
    t->bold = bold;
    t->color = kBody;
    return t;
}

// A second call while the dialog is up does nothing, so the animation does not restart.
void slide_in(help_dialog& h) {
    if (h.up) return;
    h.up = true;
    DialogAction::MoveIn(h.model.get(), h.dialog.get());
}

// The flag drops before the callback runs, so a listener that asks how_to_play_showing() from
// inside it already gets false. Calls after the first return early and do not notify again.
void slide_out(help_dialog& h) {
    if (!h.up) return;
    h.up = false;
    DialogAction::MoveOut(h.model.get(), h.dialog.get());
    if (on_how_to_play_closed) on_how_to_play_closed();
}

// The state is static while the widgets belong to a scene, so both references are tested before
// the dialog is reused.
bool alive(const help_dialog& h) { return h.dialog && h.model; }

// Rewrites the existing widgets instead of building new ones, which lets it run while the dialog
// is open. The stored page counts from 0 and the label from 1: index 0 reads "Page 1 of 13".
void fill_page(int page) {
    page = std::clamp(page, 0, kPageCount - 1);
    g_how.page = page;
    const help_page& h = kPages[page];
    if (Text* t = g_how.name.get()) t->text = h.name;
    if (Image* i = g_how.picture.get()) i->sprite = load_sprite(h.picture);
    if (Text* t = g_how.line1.get()) t->text = h.line1;
    if (Text* t = g_how.line2.get()) t->text = h.line2;
    if (Text* t = g_how.page_text.get())
        t->text = "Page " + std::to_string(page + 1) + " of " + std::to_string(kPageCount);
    // The ends of the book have nothing further that way.
    if (GameObject* b = g_how.previous.get()) b->set_active(page > 0);
    if (GameObject* b = g_how.next.get()) b->set_active(page < kPageCount - 1);
}

// Steps off either end are refused here as well as by hiding the buttons, because the keys also
// come through this path.
void turn_page(int by) {
    if (!g_how.up) return;
    const int to = g_how.page + by;
    if (to < 0 || to >= kPageCount) return;
    fill_page(to);
}

void build_how_to_play() {
    built_dialog d = make_dialog("how_to_play", {1120, 820});
    d.title->text = "HOW TO PLAY";
    // Clears what is left of an earlier dialog. A stale up flag would make slide_in return at once
    // and the new dialog would never appear.
    g_how = {};
    g_how.dialog = d.dialog;
    g_how.model = d.modelPanel;
    g_how.name = add_line(d.dialog, "rule", 262, 44, true);
    GameObject* pic = GameObject::create("picture", &d.dialog->transform());
    pic->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {600, 300});
    auto* img = pic->add_component<Image>();
    // The pages' art differs in shape; each picture is fitted inside the 600 by 300 box without
    // stretching.
    img->preserve_aspect = true;
    img->raycast_target = false;
    g_how.picture = img;
    g_how.line1 = add_line(d.dialog, "line1", -118, 32);
    g_how.line2 = add_line(d.dialog, "line2", -170, 32);
    g_how.page_text = add_line(d.dialog, "page", -226, 26);
    Button* previous = add_dialog_button(d, "previous", "Previous", "Textures/UI/button_blue", {-330, -310},
                                         {260, 96}, [] { turn_page(-1); });
    g_how.previous = Ref<GameObject>(&previous->game_object());
    add_dialog_button(d, "ok", "OK", "Textures/UI/button_green", {0, -310}, {260, 96},
                      [] { slide_out(g_how); });
    Button* next = add_dialog_button(d, "next", "Next", "Textures/UI/button_blue", {330, -310}, {260, 96},
                                     [] { turn_page(1); });
    g_how.next = Ref<GameObject>(&next->game_object());
    // Both entries repeat the name given to the OK button above, so the strings have to change
    // together.
    d.info->main = "ok";
    d.info->back = "ok";
    // Returns true for a page key even when turn_page refuses the step, so Left on the first page
    // still counts as handled.
    d.info->other_keys = [](const KeyPress& key) {
        const bool back = key.name == "left" || key.name == "pageup";
        const bool on = key.name == "right" || key.name == "pagedown";
        if (back || on) turn_page(back ? -1 : 1);
        return back || on;
    };
    // Reads the widgets, not the table, so it reports what is really displayed. Each reference is
    // tested first, and a missing one gives an empty string.
    d.info->extra = [] {
        Json out = Json::object();
        out["rule"] = g_how.name ? g_how.name->text : std::string();
        out["picture"] = g_how.picture && g_how.picture->sprite ? g_how.picture->sprite->path : std::string();
        out["lines"] = {g_how.line1 ? g_how.line1->text : "", g_how.line2 ? g_how.line2->text : ""};
        out["page"] = g_how.page + 1;
        out["pages"] = kPageCount;
        return out;
    };
}

void build_controls() {
    int n = 0;
    const char* const* lines = control_lines(n);
    // The height grows with the number of lines, 62 units each: 10 lines give 240 + 620 + 150 =
    // 1010.
    built_dialog d = make_dialog("controls", {1120, 240 + 62.0f * n + 150});
    d.title->text = "CONTROLS";
    g_controls = {};
    g_controls.dialog = d.dialog;
    g_controls.model = d.modelPanel;
    // Height of the first line above the centre. With 10 lines it is 350, the last line sits at
    // 350 - 558 = -208 and the button at -340, so adding a line needs no new positions.
    const float top = (62.0f * n) / 2 + 40;
    for (int i = 0; i < n; ++i) {
        Text* t = add_line(d.dialog, ("line" + std::to_string(i)).c_str(), top - 62.0f * i, 34);
        t->text = lines[i];
    }
    add_dialog_button(d, "close", "Close", "Textures/UI/button_green", {0, top - 62.0f * n - 70}, {300, 100},
                      [] { slide_out(g_controls); });
    d.info->main = "close";
    d.info->back = "close";
}

}  // namespace

// The bound is the number of rules, not of pages: 3 is a valid page but gives an empty name.
std::string rule_name(int rule) {
    if (rule < 0 || rule > 2) return {};
    return kPages[rule].name;
}

int rule_of_area(int area) {
    // Area 1 plays the chain, area 2 sum 13, area 3 the same rank.
    return area >= 1 && area <= 3 ? area - 1 : -1;
}

// The returned array is static, so the caller must not free it; count is overwritten whatever it
// held.
const char* const* control_lines(int& count) {
    count = static_cast<int>(sizeof(kControlLines) / sizeof(kControlLines[0]));
    return kControlLines;
}

// Narrower than show_help_page: a number past the rules is ignored instead of opening an obstacle
// or booster page.
void show_how_to_play(int rule) {
    if (rule < 0 || rule > 2) return;
    show_help_page(rule);
}

// The range check comes first, so a bad number builds nothing. If the book is already open, only
// its page changes, since slide_in then does nothing.
void show_help_page(int page) {
    if (page < 0 || page >= kPageCount) return;
    if (!alive(g_how)) build_how_to_play();
    fill_page(page);
    slide_in(g_how);
}

int help_page_count() { return kPageCount; }

bool how_to_play_showing() { return alive(g_how) && g_how.up; }

// Only the first level of an area passes the first test. With N levels per area, level N + 1 gives
// N % N = 0, then area N / N + 1 = 2 and rule 1.
bool show_how_to_play_once(int level) {
    if (level < 1 || (level - 1) % Constants::levelsPerArea != 0) return false;
    const std::string key = "pellavo.how_to_play_seen." + std::to_string(level);
    if (prefs().get_int(key) != 0) return false;
    const int rule = rule_of_area((level - 1) / Constants::levelsPerArea + 1);
    // Leaves before the flag is written, so an area without a rule marks nothing as seen.
    if (rule < 0) return false;
    // Marked when shown, not when closed: leaving the game with the dialog open still counts as
    // seen.
    prefs().set_int(key, 1);
    show_how_to_play(rule);
    return true;
}

// The lines are set while building, so a dialog that is still alive is slid in again unchanged.
void show_controls() {
    if (!alive(g_controls)) build_controls();
    slide_in(g_controls);
}

bool controls_showing() { return alive(g_controls) && g_controls.up; }

}  // namespace frontend
