// The play screen's top bar: the coin counter shows the saved balance at every board start, the
// level label the level being played, and the bar neither covers a card nor takes a tap.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "board/play_hud.hpp"
#include "board_support.hpp"
#include "platform/automation.hpp"
#include "platform/render.hpp"
#include "platform/scene.hpp"
#include "platform/ui.hpp"

using namespace board_test;
using nlohmann::json;
using pellavo::GameObject;

namespace {

// The real area scenes booted through the protocol, on a profile saved beforehand.
class PlayHud : public ProtocolTest {
  protected:
    // A returning player's save file in the run's data directory.
    void save_profile(int golds, int max_level) {
        DataManager::reset();
        DataManager::set_data_dir(dir);
        DataManager::Data.IAmNew = true;
        DataManager::Data.Golds = golds;
        DataManager::Data.MaxLevel = max_level;
        DataManager::Data.timeBonusCoinBegin = 1700000000;
        ASSERT_TRUE(DataManager::Save());
        DataManager::reset();
        DataManager::set_data_dir({});  // from here the boot's data_dir decides
    }

    static pellavo::Text* text_at(const std::string& path) {
        GameObject* g = GameObject::find(path);
        return g ? g->get_component<pellavo::Text>() : nullptr;
    }
};

TEST_F(PlayHud, BoardStartShowsTheSavedBalanceAndTheLevel) {
    save_profile(12345, 30);
    struct Case {
        int level;
        const char* area;
        int undo_fee, more_card_fee;
        const char* rule;
    };
    for (const Case& c : {Case{5, "AREA 1", 250, 500, "Chain"}, Case{27, "AREA 2", 750, 3000, "Sum 13"},
                          Case{41, "AREA 3", 0, 0, "Same rank"}}) {
        SCOPED_TRACE(c.level);
        json r = boot(c.level);
        ASSERT_TRUE(r["ok"]) << r.dump();
        deck* d = deck::this_deck;
        ASSERT_NE(d, nullptr);
        ASSERT_NE(d->score_text.get(), nullptr) << "the play scene gives the deck its coin counter";
        EXPECT_EQ(d->score_text->text, "12,345");
        EXPECT_EQ(d->score_text.get(), text_at("hud/leftMenuTop/coins/score_text"))
            << "the counter is the one in the top bar";
        EXPECT_EQ(d->current_score, 0);

        pellavo::Text* level = text_at("hud/level/level_text");
        pellavo::Text* area = text_at("hud/level/area_text");
        ASSERT_NE(level, nullptr);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(level->text, "Level " + std::to_string(c.level));
        EXPECT_EQ(area->text, c.area);
        pellavo::Text* rule = text_at("hud/level/rule_text");
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->text, c.rule);

        EXPECT_EQ(DataManager::Data.Golds, 12345) << "showing the balance changes no coins";
        EXPECT_EQ(DataManager::Streak, 0);
        if (c.undo_fee == 0) continue;  // fees checked for the first two areas
        EXPECT_EQ(DataManager::UndoFee, c.undo_fee);
        EXPECT_EQ(DataManager::MoreCardFee, c.more_card_fee);
    }
}

// Every shipped board, dealt in its area's scene: no card under any piece of the bar, and no
// piece of the bar catches a tap.
TEST_F(PlayHud, CoversNoCardOfAnyBoardAndTakesNoTaps) {
    save_profile(1000, 60);
    std::set<std::string> seen;
    for (int level = 1; level <= Constants::totalLevel; ++level) {
        ASSERT_TRUE(boot(level)["ok"]) << level;
        auto design = board::active_scene_design();
        ASSERT_TRUE(design);
        deck* d = deck::this_deck;
        ASSERT_NE(d, nullptr);
        const int index = d->current_board;
        ASSERT_LT(index, static_cast<int>(design->board_array.size()));
        const std::string board_name = design->board_array[index]->name;
        if (!seen.insert(board_name).second) continue;
        SCOPED_TRACE(board_name);
        ask({{"cmd", "advance"}, {"seconds", 3.0}});  // the deal has landed
        // The first level of an area greets with its goals; they are closed before looking.
        if (d->goals_window_is_open) d->Goals_window_ok_button();

        std::vector<pellavo::Rect> pieces;
        for (const char* path : {"hud/leftMenuTop/coins", "hud/leftMenuTop/coins/coin", "hud/level"}) {
            GameObject* g = GameObject::find(path);
            ASSERT_NE(g, nullptr) << path;
            pieces.push_back(g->get_component<pellavo::RectTransform>()->rect());
        }
        ASSERT_FALSE(d->cards_on_board.empty());
        for (auto& ref : d->cards_on_board) {
            card* c = ref.get();
            ASSERT_NE(c, nullptr);
            const pellavo::SpriteRenderer* sr = c->my_face.get();
            ASSERT_NE(sr, nullptr);
            const pellavo::Vec3 p = sr->transform().position();
            const pellavo::Vec3 scale = sr->transform().lossy_scale();
            const pellavo::Vec2 half{sr->draw_size().x * std::abs(scale.x) / 2,
                                     sr->draw_size().y * std::abs(scale.y) / 2};
            const pellavo::Vec2 lo = pellavo::world_to_layout({p.x - half.x, p.y - half.y, 0});
            const pellavo::Vec2 hi = pellavo::world_to_layout({p.x + half.x, p.y + half.y, 0});
            for (const pellavo::Rect& r : pieces) {
                const bool overlap =
                    lo.x < r.x + r.width && hi.x > r.x && lo.y < r.y + r.height && hi.y > r.y;
                EXPECT_FALSE(overlap) << c->game_object().name() << " at layout (" << lo.x << ".." << hi.x
                                      << ", " << lo.y << ".." << hi.y << ") is under a piece of the top bar";
            }
            EXPECT_LE(hi.y, board::play_hud_layout::bottom) << c->game_object().name();
        }
        for (const pellavo::Rect& r : pieces) EXPECT_EQ(pellavo::ui_hit(r.center()), nullptr);
    }
    EXPECT_EQ(seen.size(), 60u) << "every shipped board was looked at";
}

// A replay of the board shows the balance as it is then, and the score, streak and fees start over.
class PlayHudReplay : public BoardTest {};

TEST_F(PlayHudReplay, ReplayShowsTheBalanceOfThatMomentAndStartsScoreAndFeesOver) {
    DataManager::Data.CurrentLevel = 12;
    DataManager::Data.Golds = 999;
    build_board(spread_board(4));
    deal();
    ASSERT_NE(d->score_text.get(), nullptr);
    EXPECT_EQ(d->score_text->text, "999");

    DataManager::Data.Golds = -1500;  // an undo taken back after a fee can leave the balance below zero
    d->current_score = 77;
    DataManager::Streak = 6;
    DataManager::UndoFee = 1500;
    DataManager::MoreCardFee = 2000;
    d->Restart(true);
    EXPECT_EQ(d->score_text->text, "-1,500");
    EXPECT_EQ(d->current_score, 0);
    EXPECT_EQ(DataManager::Streak, 0);
    EXPECT_EQ(DataManager::UndoFee, 500) << "level 12: the first undo's price";
    EXPECT_EQ(DataManager::MoreCardFee, 1000) << "level 12: the first five cards' price";
    EXPECT_EQ(DataManager::Data.Golds, -1500);
}

}  // namespace

namespace {

TEST_F(PlayHudReplay, ALongBalanceShrinksToStayInItsPillAndAShortOneGrowsBack) {
    build_board(spread_board(2));
    deal();
    pellavo::Text* t = d->score_text.get();
    ASSERT_NE(t, nullptr);
    const float normal = t->font_size;
    t->text = "1,234,567,890";
    step();
    EXPECT_LT(t->font_size, normal);
    EXPECT_GT(t->font_size, normal / 2) << "still readable";
    t->text = "13,000";
    step();
    EXPECT_EQ(t->font_size, normal);
}

}  // namespace
