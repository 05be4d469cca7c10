/*
 * Builds the statistics dialog and its reset confirmation when none is held yet, then refreshes
 * and slides in the same dialog on later calls. ShowStatistics lays out empty text cells and chart
 * bars and stores references to them in the script; Refresh later fills them from Statistics, so
 * building and filling must agree on row, column and bar indices. Two flags steer the buttons:
 * shown_ lets a showing be closed once, and confirming_ blocks Close and Reset while the
 * confirmation is up.
 */
#include "frontend/statistics_dialog.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "frontend/dialog_action.hpp"
#include "frontend/flow_dialog.hpp"
#include "profile/number_format.hpp"
#include "profile/statistics.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;
using profile::Statistics;

namespace frontend {

namespace {

// Empty until ShowStatistics has built both dialogs; it is assigned last, once the script is fully
// wired.
Ref<StatisticsScript> g_statistics;

const Color kInk = Color::rgb8(70, 48, 26);
const Color kHead = Color::rgb8(122, 72, 18);
const Color kWon = Color::rgb8(64, 160, 72);
const Color kLost = Color::rgb8(200, 70, 56);
const Color kAbandoned = Color::rgb8(150, 110, 100);
const Color kAxis = Color::rgb8(120, 96, 70);

// The order must match the strings returned by figures(), since Refresh pairs label and value by
// row index alone.
constexpr const char* kRows[] = {"Played",     "Won",         "Lost",         "Win rate",
                                 "Win streak", "Best streak", "Fewest draws", "Coins earned"};
constexpr int kRowCount = 8;
// Indexed like the lines in Refresh: column 0 is the overall line, column r + 1 is rule r.
constexpr float kColumnX[] = {-170, 20, 200, 390};  // overall, then the rules
constexpr float kLabelX = -470;
// Height of the first row; the headings sit one kRowStep higher, at 296, and the eighth row ends
// up at 250 - 7 * 46 = -72, above the chart title at -114.
constexpr float kTableTop = 250;
constexpr float kRowStep = 46;
// The chart: a baseline with won bars above it and lost bars below.
constexpr float kChartY = -210;
// Distance between bar centres; each bar is 8 narrower, which leaves the gap between neighbours.
constexpr float kBarStep = 30;
constexpr float kBarHeight = 60;

Text* add_label(Transform& parent, const std::string& name, Vec2 at, Vec2 size, float font, Color color,
                bool bold = false, Text::Align align = Text::Align::center) {
    GameObject* g = GameObject::create(name, &parent);
    g->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, at, size);
    auto* t = g->add_component<Text>();
    t->font_size = font;
    t->color = color;
    t->bold = bold;
    t->align = align;
    return t;
}

// Blocks are plain coloured images with no part in pointer hits, so they can't take clicks meant
// for the dialog.
Image* add_block(Transform& parent, const std::string& name, Vec2 at, Vec2 size, Color color) {
    GameObject* g = GameObject::create(name, &parent);
    g->add_component<RectTransform>()->place({0.5f, 0.5f}, {0.5f, 0.5f}, at, size);
    auto* img = g->add_component<Image>();
    img->color = color;
    img->raycast_target = false;
    return img;
}

// One column of the table, top to bottom in kRows order. A dash stands where there is no value:
// the win rate before any board is played, and the fewest draws while none is recorded. The rate
// is rounded to a whole percent, halves upward, so 0.625 shows as 63%.
std::vector<std::string> figures(const profile::stats_line& l) {
    return {profile::format_n0(l.played),
            profile::format_n0(l.won),
            profile::format_n0(l.lost),
            l.played > 0 ? std::to_string(static_cast<int>(std::lround(l.win_rate() * 100))) + "%" : "-",
            profile::format_n0(l.current_streak),
            profile::format_n0(l.best_streak),
            l.best_draws ? profile::format_n0(*l.best_draws) : "-",
            profile::format_n0(static_cast<int>(l.coins))};
}

}  // namespace

// Safe to call at each showing and after a reset: it rewrites every cell and bar it reaches and
// creates nothing.
void StatisticsScript::Refresh() {
    std::vector<profile::stats_line> lines = {Statistics::overall()};
    for (int r = 0; r < profile::kRuleCount; ++r) lines.push_back(Statistics::for_rule(r));
    for (std::size_t c = 0; c < lines.size(); ++c) {
        const auto f = figures(lines[c]);
        // The table is stored by row but filled by column, so both indices are checked; a line
        // with no column built for it is dropped.
        for (std::size_t row = 0; row < f.size() && row < cells.size(); ++row)
            if (c < cells[row].size())
                if (Text* t = cells[row][c].get()) t->text = f[row];
    }
    const auto recent = Statistics::recent();
    for (std::size_t i = 0; i < bars.size(); ++i) {
        Image* bar = bars[i].get();
        if (!bar) continue;
        // Slots past the recorded boards are hidden, not removed, so they can return as more
        // boards are played.
        if (i >= recent.size()) {
            bar->game_object().set_active(false);
            continue;
        }
        bar->game_object().set_active(true);
        const bool won = recent[i].result == profile::board_result::won;
        bar->color = won ? kWon : (recent[i].result == profile::board_result::abandoned ? kAbandoned : kLost);
        if (auto* rt = bar->game_object().get_component<RectTransform>()) {
            // The pivot sits on the edge facing the axis, so a won bar grows up and any other
            // hangs down. The offset of 2 is half the axis thickness of 4: a won bar starts at
            // -208, a lost one at -212. The x given at building is kept.
            rt->pivot = {0.5f, won ? 0.0f : 1.0f};
            rt->anchored_position = {rt->anchored_position.x, kChartY + (won ? 2.0f : -2.0f)};
        }
    }
    if (Text* t = chartEmpty.get()) t->game_object().set_active(recent.empty());
}

void StatisticsScript::ShowMe() {
    if (shown_) return;
    shown_ = true;
    // Filled before the slide, so the dialog never comes in with figures from an earlier showing.
    Refresh();
    DialogAction::MoveIn(model.get(), dialog.get());
}

void StatisticsScript::OnCloseClicked() {
    // While the confirmation is up, this dialog stays put beneath it.
    if (!shown_ || confirming_) return;
    shown_ = false;
    SoundManager::Instance().PlaySoundButton();
    DialogAction::MoveOut(model.get(), dialog.get());
}

void StatisticsScript::OnResetClicked() {
    if (!shown_ || confirming_) return;
    confirming_ = true;
    SoundManager::Instance().PlaySoundButton();
    DialogAction::MoveIn(confirmModel.get(), confirmDialog.get());
}

void StatisticsScript::OnResetYes() {
    if (!confirming_) return;
    confirming_ = false;
    Statistics::reset();
    // The table is still on screen under the confirmation, so it must be redrawn from the cleared
    // statistics.
    Refresh();
    DialogAction::MoveOut(confirmModel.get(), confirmDialog.get());
}

void StatisticsScript::OnResetNo() {
    if (!confirming_) return;
    confirming_ = false;
    DialogAction::MoveOut(confirmModel.get(), confirmDialog.get());
}

void ShowStatistics() {
    if (!g_statistics) {
        built_dialog d = make_dialog("statistics", {1180, 900});
        d.title->text = "STATISTICS";
        auto* script = d.dialog->game_object().add_component<StatisticsScript>();
        Ref<StatisticsScript> ref(script);
        script->model = d.modelPanel;
        script->dialog = d.dialog;
        Transform& body = d.dialog->transform();

        const char* heads[] = {"All", profile::kRuleTitles[0], profile::kRuleTitles[1],
                               profile::kRuleTitles[2]};
        for (int c = 0; c < 4; ++c)
            add_label(body, std::string("head_") + std::to_string(c), {kColumnX[c], kTableTop + kRowStep},
                      {200, 44}, 28, kHead, true)
                ->text = heads[c];
        // Rows are sized first, as the loop below appends each row's four cells in column order.
        script->cells.resize(kRowCount);
        for (int row = 0; row < kRowCount; ++row) {
            const float y = kTableTop - kRowStep * static_cast<float>(row);
            add_label(body, std::string("row_") + std::to_string(row), {kLabelX + 120, y}, {300, 44}, 30,
                      kInk, false, Text::Align::left)
                ->text = kRows[row];
            for (int c = 0; c < 4; ++c)
                script->cells[static_cast<std::size_t>(row)].emplace_back(
                    add_label(body, "cell_" + std::to_string(row) + "_" + std::to_string(c), {kColumnX[c], y},
                              {170, 44}, 30, kInk, c == 0));
        }

        add_label(body, "chart_title", {0, kChartY + kBarHeight + 36}, {800, 40}, 28, kHead, true)->text =
            "Last 30 boards";
        const float width = kBarStep * static_cast<float>(profile::kRecentBoards);
        add_block(body, "chart_axis", {0, kChartY}, {width + 20, 4}, kAxis);
        for (std::size_t i = 0; i < profile::kRecentBoards; ++i) {
            // Centres the row of bars on x 0. With 30 boards the width is 900, so the first bar is
            // at -450 + 15 = -435 and the last at 435.
            const float x = -width / 2 + kBarStep * (static_cast<float>(i) + 0.5f);
            script->bars.emplace_back(
                add_block(body, "bar_" + std::to_string(i), {x, kChartY}, {kBarStep - 8, kBarHeight}, kWon));
        }
        script->chartEmpty = add_label(body, "chart_empty", {0, kChartY - 40}, {800, 40}, 26, kAxis);
        script->chartEmpty->text = "No boards played yet";

        add_dialog_button(d, "reset", "Reset", "Textures/UI/button_orange", {-180, -370}, {290, 100}, [ref] {
            if (ref) ref->OnResetClicked();
        });
        add_dialog_button(d, "close", "Close", "Textures/UI/button_green", {180, -370}, {290, 100}, [ref] {
            if (ref) ref->OnCloseClicked();
        });
        // These are button names as given to add_dialog_button; both pick Close, so Reset is
        // reached only through its own button.
        d.info->main = "close";
        d.info->back = "close";
        d.info->extra = [ref]() {
            Json out = Json::object();
            if (!ref) return out;
            // What the bars show, oldest first.
            Json bars = Json::array();
            const auto recent = Statistics::recent();
            // Only bars that are active are reported, so the list follows what the last Refresh
            // drew.
            for (std::size_t i = 0; i < recent.size() && i < ref->bars.size(); ++i)
                if (ref->bars[i] && ref->bars[i]->game_object().active_self())
                    bars.push_back(profile::result_name(recent[i].result));
            out["chart"] = bars;
            return out;
        };

        built_dialog c = make_dialog("reset_statistics", {820, 480});
        c.title->text = "RESET STATISTICS";
        c.text->text = "Clear every statistic? This cannot be undone.";
        add_dialog_button(c, "yes", "Yes", "Textures/UI/button_orange", {-170, -120}, {280, 100}, [ref] {
            if (ref) ref->OnResetYes();
        });
        add_dialog_button(c, "no", "No", "Textures/UI/button_grey", {170, -120}, {280, 100}, [ref] {
            if (ref) ref->OnResetNo();
        });
        // Here the two differ: main clears the statistics, back leaves them alone.
        c.info->main = "yes";
        c.info->back = "no";
        script->confirmModel = c.modelPanel;
        script->confirmDialog = c.dialog;
        g_statistics = script;
    }
    g_statistics->ShowMe();
}

}  // namespace frontend
