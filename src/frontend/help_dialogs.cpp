/*
 * Builds and runs two help dialogs, one that explains a rule with a picture and two lines, and one
 * that lists the keys. Each has a file-level record of references into the scene and a flag saying
 * whether it is up. A show call builds the dialog if those references no longer hold, then slides
 * it in; the dialog's own button slides it out. The flag turns a repeated show or close into a
 * no-op.
 */
#include "frontend/help_dialogs.hpp"

#include "frontend/dialog_action.hpp"
#include "frontend/flow_dialog.hpp"
#include "platform/kv_store.hpp"
#include "platform/resources.hpp"
#include "profile/constants.hpp"

using namespace pellavo;

namespace frontend {

namespace {

const Color kBody = Color::rgb8(70, 48, 26);

struct rule_help {
    const char* name;
    const char* picture;
    const char* line1;
    const char* line2;
};

// Indexed by rule number, so the row order must match kRuleChain, kRuleSum13 and kRuleSameRank.
// The range checks in rule_name and show_how_to_play use a literal 2 and must grow with the table.
const rule_help kHelp[] = {
    {"Chain", "Textures/UI/howto_chain", "Play a free card one rank above or below the pile's card.",
     "Ace and King are neighbours. Draw from the stock when none fits."},
    {"Sum 13", "Textures/UI/howto_sum13", "Pick two free cards whose values add up to 13.",
     "A King goes alone. The pile's card can be one of the pair."},
    {"Same rank", "Textures/UI/howto_same_rank", "Pick two free cards of the same rank.",
     "The pile's card can be one of the pair. Clear the board to win."},
};

const char* const kControlLines[] = {
    "Arrow keys: move the focus between the free cards",
    "Enter or Space: play the focused card",
    "D or Tab: draw from the stock     P: the pile",
    "Ctrl+Z or U: undo     Escape: pause or back",
    "Enter: the dialog's main button",
    "F11: full screen     Ctrl+Q: quit",
};

struct help_dialog {
    Ref<RectTransform> dialog;
    Ref<GameObject> model;
    Ref<Image> picture;
    Ref<Text> name;
    Ref<Text> line1;
    Ref<Text> line2;
    bool up = false;
};

help_dialog g_how;
help_dialog g_controls;

// Places the line by its distance from the parent's centre, positive y upwards, and leaves the
// text empty for the caller to fill. The box is 1040 wide to fit inside the 1120 wide dialogs.
Text* add_line(RectTransform* parent, const char* name, float y, float size, bool bold = false) {
    GameObject* g = GameObject::create(name, &parent->transform());
    g->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {1040, 50});
    auto* t = g->add_component<Text>();
    t->font_size = size;
    t->bold = bold;
    t->color = kBody;
    return t;
}

void slide_in(help_dialog& h) {
    if (h.up) return;
    h.up = true;
    DialogAction::MoveIn(h.model.get(), h.dialog.get());
}

void slide_out(help_dialog& h) {
    if (!h.up) return;
    // Cleared before the callback runs, so how_to_play_showing() is already false inside it, and a
    // second press during the slide does nothing.
    h.up = false;
    DialogAction::MoveOut(h.model.get(), h.dialog.get());
    if (on_how_to_play_closed) on_how_to_play_closed();
}

bool alive(const help_dialog& h) { return h.dialog && h.model; }

void build_how_to_play() {
    built_dialog d = make_dialog("how_to_play", {1120, 800});
    d.title->text = "HOW TO PLAY";
    // Resets the flag too: one left true by a dialog that went with its scene would make slide_in
    // return early and the new dialog would never appear.
    g_how = {};
    g_how.dialog = d.dialog;
    g_how.model = d.modelPanel;
    g_how.name = add_line(d.dialog, "rule", 250, 44, true);
    GameObject* pic = GameObject::create("picture", &d.dialog->transform());
    pic->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 70}, {600, 300});
    auto* img = pic->add_component<Image>();
    img->preserve_aspect = true;
    img->raycast_target = false;
    g_how.picture = img;
    g_how.line1 = add_line(d.dialog, "line1", -125, 34);
    g_how.line2 = add_line(d.dialog, "line2", -180, 34);
    add_dialog_button(d, "ok", "OK", "Textures/UI/button_green", {0, -300}, {300, 100},
                      [] { slide_out(g_how); });
    // Both refer to the button added above and must match its id.
    d.info->main = "ok";
    d.info->back = "ok";
    // Reads g_how when called, not when built, so it reports the rule shown at that moment; a
    // reference that is gone gives an empty string.
    d.info->extra = [] {
        Json out = Json::object();
        out["rule"] = g_how.name ? g_how.name->text : std::string();
        out["picture"] = g_how.picture && g_how.picture->sprite ? g_how.picture->sprite->path : std::string();
        out["lines"] = {g_how.line1 ? g_how.line1->text : "", g_how.line2 ? g_how.line2->text : ""};
        return out;
    };
}

void build_controls() {
    int n = 0;
    const char* const* lines = control_lines(n);
    // The height follows the number of lines. With 6 lines it is 240 + 372 + 150 = 762, the first
    // line sits at 186 + 40 = 226, the last at -84 and the button at -216.
    built_dialog d = make_dialog("controls", {1120, 240 + 62.0f * n + 150});
    d.title->text = "CONTROLS";
    g_controls = {};
    g_controls.dialog = d.dialog;
    g_controls.model = d.modelPanel;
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

std::string rule_name(int rule) {
    if (rule < 0 || rule > 2) return {};
    return kHelp[rule].name;
}

int rule_of_area(int area) {
    // Area 1 plays the chain, area 2 sum 13, area 3 the same rank.
    return area >= 1 && area <= 3 ? area - 1 : -1;
}

const char* const* control_lines(int& count) {
    count = static_cast<int>(sizeof(kControlLines) / sizeof(kControlLines[0]));
    return kControlLines;
}

// One dialog serves all three rules, so its contents are set again on each call. If it is already
// up, they change in place without a new slide.
void show_how_to_play(int rule) {
    if (rule < 0 || rule > 2) return;
    if (!alive(g_how)) build_how_to_play();
    const rule_help& h = kHelp[rule];
    if (Text* t = g_how.name.get()) t->text = h.name;
    if (Image* i = g_how.picture.get()) i->sprite = load_sprite(h.picture);
    if (Text* t = g_how.line1.get()) t->text = h.line1;
    if (Text* t = g_how.line2.get()) t->text = h.line2;
    slide_in(g_how);
}

// The flag alone is not enough, as it can stay true after the dialog's objects are gone.
bool how_to_play_showing() { return alive(g_how) && g_how.up; }

// With N levels per area, levels 1, N + 1 and 2N + 1 give rules 0, 1 and 2. Level 3N + 1 falls in
// area 4, which has no rule, so it returns false and stores nothing.
bool show_how_to_play_once(int level) {
    if (level < 1 || (level - 1) % Constants::levelsPerArea != 0) return false;
    const std::string key = "pellavo.how_to_play_seen." + std::to_string(level);
    if (prefs().get_int(key) != 0) return false;
    const int rule = rule_of_area((level - 1) / Constants::levelsPerArea + 1);
    if (rule < 0) return false;
    prefs().set_int(key, 1);
    show_how_to_play(rule);
    return true;
}

void show_controls() {
    if (!alive(g_controls)) build_controls();
    slide_in(g_controls);
}

bool controls_showing() { return alive(g_controls) && g_controls.up; }

}  // namespace frontend
