// Skins outside stage mode: the chooser opens from the options, and its stored choice paints
// every campaign board (the running one at once) while a player who never chose keeps the game's
// own cards.
#include "flow_support.hpp"
#include "frontend/options.hpp"
#include "platform/kv_store.hpp"
#include "progress/campaign_skins.hpp"
#include "progress/skin_manager.hpp"
#include "progress/stage_scene.hpp"

namespace flow_test {
namespace {

class SkinsTest : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        ASSERT_EQ(progress::register_stage_mode(board::content_dir()), "");
    }
    static std::string path(const Sprite& s) { return s ? s->path : std::string(); }
    static std::string back() { return path(board()->card_back_sprite); }
    static std::string table() { return path(board()->background_image->sprite); }
    static std::string face() { return path(board()->card_deck_sprite[3][0]); }  // ace of hearts
    SkinManager* open_chooser() {
        frontend::ShowOptions();
        run(1.1);
        EXPECT_TRUE(top_dialog()->press("skins"));
        run(1.1);
        EXPECT_EQ(top_name(), "skins");
        return top_dialog() ? top_dialog()->game_object().get_component<SkinManager>() : nullptr;
    }
    void close_options() {
        key("escape");
        run(1.1);
        EXPECT_EQ(DialogAction::NumDialogShown(), 0);
    }
};

TEST_F(SkinsTest, TheChoiceFromTheOptionsPaintsCampaignBoardsAndCancelKeepsTheStoredOne) {
    open_level(3);
    const std::string own_back = back(), own_table = table(), own_face = face();
    EXPECT_FALSE(prefs().has_key("skin_selected_card_back")) << "never chosen: the game's own cards";

    SkinManager* sm = open_chooser();
    ASSERT_NE(sm, nullptr);
    EXPECT_EQ(top_dialog()->describe()["chosen"], (Json{{"faces", 0}, {"backs", 0}, {"tables", 0}}));
    ASSERT_TRUE(sm->choose(1, 2));
    ASSERT_TRUE(sm->choose(2, 1));
    ASSERT_TRUE(top_dialog()->press("ok"));
    run(1.1);
    EXPECT_EQ(top_name(), "options");
    EXPECT_EQ(prefs().get_int("skin_selected_card_back"), 2);
    EXPECT_EQ(prefs().get_int("skin_selected_background"), 1);
    EXPECT_EQ(back(), "Textures/Cards/back_2") << "the running board at once";
    EXPECT_EQ(table(), "Textures/UI/table_1");
    EXPECT_EQ(face(), own_face) << "the first face set is the game's own";
    close_options();

    // Cancel: what was switched on is dropped, and the chooser shows the stored choice again.
    sm = open_chooser();
    ASSERT_TRUE(sm->choose(1, 0));
    key("escape");  // Cancel
    run(1.1);
    EXPECT_EQ(prefs().get_int("skin_selected_card_back"), 2);
    EXPECT_EQ(back(), "Textures/Cards/back_2");
    ASSERT_TRUE(top_dialog()->press("skins"));
    run(1.1);
    EXPECT_EQ(top_dialog()->describe()["chosen"]["backs"], 2);
    ASSERT_TRUE(top_dialog()->press("cancel"));
    run(1.1);
    close_options();

    // The next board, in another area, starts with it; another face set paints the faces too.
    open_level(25);
    EXPECT_EQ(back(), "Textures/Cards/back_2");
    EXPECT_EQ(table(), "Textures/UI/table_1");
    EXPECT_EQ(face(), own_face);
    prefs().set_int("skin_selected_card", 1);
    open_level(26);
    EXPECT_NE(face().find("skin1"), std::string::npos) << face();
    EXPECT_NE(own_back, back());
    EXPECT_NE(own_table, table());
}

TEST_F(SkinsTest, AStoredChoiceOutOfRangeReadsAsTheFirst) {
    prefs().set_int("skin_selected_card_back", 99);
    prefs().set_int("skin_selected_background", -4);
    open_level(3);
    EXPECT_EQ(back(), "Textures/Cards/back_0");
    EXPECT_EQ(table(), "Textures/UI/table_0");
}

}  // namespace
}  // namespace flow_test
