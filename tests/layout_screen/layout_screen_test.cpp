// The screens a player sees, at 1280 x 720 and 1920 x 1080: the pieces named on each screen do
// not overlap, and each text fits its rectangle (wrapped as the desktop wraps it, in the font
// size it gets at that window size) inside its panel. The pictures stay in the build's
// layout_screens/ for a look.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board/deck.hpp"
#include "board/play_scene.hpp"
#include "frontend/dialog_registry.hpp"
#include "frontend/end_game_offer.hpp"
#include "frontend/help_dialogs.hpp"
#include "frontend/main_menu.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/view_math.hpp"
#include "profile/data_manager.hpp"
#include "support/screen_shot.hpp"
#include "tutorial/tutorial_script.hpp"

namespace {

namespace fs = std::filesystem;
using namespace pellavo;

// Text is measured with these two files, opened by path, so expect_text_fits stops with the
// SDL_ttf error on a machine that lacks them.
constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Size {
    int w, h;
};
// Both sizes are 16:9, so scale() can go by the width alone: 1280 / 1920 and 720 / 1080 both give
// 0.667. A size of another shape would break that.
const Size kSizes[] = {{1280, 720}, {1920, 1080}};

// The comparisons are strict, so pieces that just touch stay apart: one ending at x = 100 and one
// starting at x = 100 do not overlap.
bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
// The slack is in layout units and applies to each side by itself, so float rounding does not fail
// a piece lying on its panel's edge: 0.4 outside passes, 0.6 does not.
bool inside(const Rect& in, const Rect& out, float slack = 0.5f) {
    return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.width <= out.x + out.width + slack &&
           in.y + in.height <= out.y + out.height + slack;
}
std::string str(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}

// The offers are made when a board first runs out of moves; the test makes them at once.
struct offers_maker : end_part {
    using end_part::make_end_game_offers;
};
// Naming the member through offers_maker gets past its access level, yet the pointer's type is
// still that of a member of end_part. It can therefore be called on the real deck, which is not an
// offers_maker.
void make_offers(deck& d) { (static_cast<end_part&>(d).*(&offers_maker::make_end_game_offers))(); }

// Each test runs once per entry of kSizes. A test gives shoot() a start function that sets up the
// profile and scene, and a frame callback that moves the game along and does its checks on the
// last frame, just before the picture is complete.
class LayoutScreen : public ::testing::TestWithParam<Size> {
  protected:
    static void SetUpTestSuite() {
        test_support::use_offscreen_desktop();
        shots = fs::path(PELLAVO_ASSETS_DIR).parent_path() / "layout_screens";
        fs::create_directories(shots);
    }
    // The profile, the scene registry and the engine are shared by the whole process, and the
    // tests write to the first two. Clearing them here keeps one size's run from leaking into the
    // next.
    void TearDown() override {
        Engine::shutdown();
        detail::clear_scene_registry();
        DataManager::reset();
    }
    // Window pixels per layout unit. Rectangles are in units of a 1920-wide layout, while SDL_ttf
    // measures pixels, so a comparison of the two has to go through this factor: 0.667 at 1280, 1
    // at 1920.
    float scale() const { return static_cast<float>(GetParam().w) / 1920.0f; }
    // The size is part of the file name, as in play_1280x720, so the runs at the two sizes do not
    // overwrite each other's picture.
    std::string shot(const std::string& name) const {
        return name + "_" + std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h);
    }
    void shoot(const std::string& name, int frames, const std::function<void()>& start,
               std::function<void(int)> at) {
        test_support::shoot_game(shots / (shot(name) + ".png"), frames, start, std::move(at), GetParam().w,
                                 GetParam().h);
    }

    // The text, wrapped at its rectangle's width as the desktop wraps it, fits the rectangle.
    void expect_text_fits(const Text* t, const std::string& what) const {
        ASSERT_NE(t, nullptr) << what;
        const auto* rt = t->game_object().get_component<RectTransform>();
        ASSERT_NE(rt, nullptr) << what;
        // An empty or hidden text passes unmeasured. A caller that needs the text to be showing
        // has to assert that itself, as the combo check does.
        if (t->text.empty() || !t->game_object().active_in_hierarchy()) return;
        TTF_Font* f = TTF_OpenFont(t->bold ? kBold : kRegular, sdl::font_pixels(t->font_size, scale()));
        ASSERT_NE(f, nullptr) << TTF_GetError();
        const Rect r = rt->rect();
        // The wrap width is cut down to whole pixels, so 301 units at 1280 give 200. The floor of
        // 1 keeps it positive for a rectangle with no width.
        const int wrap = std::max(1, static_cast<int>(r.width * scale()));
        // A piece that is empty or cannot be measured counts as 0 wide.
        auto measure = [f](const std::string& piece) {
            int w = 0, h = 0;
            return piece.empty() || TTF_SizeUTF8(f, piece.c_str(), &w, &h) != 0 ? 0 : w;
        };
        const auto lines = sdl::wrap_lines(t->text, wrap, measure);
        int widest = 0;
        // The lines are measured again after wrapping, which catches a line that is still wider
        // than the rectangle.
        for (const auto& l : lines) widest = std::max(widest, measure(l));
        // Each line but the last takes a full line skip, and the last takes its ascent alone, so
        // descenders at the bottom are not counted. Three lines with a skip of 28 and an ascent of
        // 22 take 2 * 28 + 22 = 78 pixels.
        const int height = static_cast<int>(lines.size() - 1) * TTF_FontLineSkip(f) + TTF_FontAscent(f);
        // The measure lambda holds this font, so it is closed after the last measurement.
        TTF_CloseFont(f);
        EXPECT_LE(widest, wrap) << what << ": \"" << t->text << "\"";
        // Two pixels of tolerance cover the rounding: a height of 52 units at 1280 is cut to 34
        // pixels, and text up to 36 passes.
        EXPECT_LE(height, static_cast<int>(r.height * scale()) + 2)
            << what << ": \"" << t->text << "\" takes " << lines.size() << " lines in " << str(r);
    }
    // The width a one-line text takes, in layout units.
    float text_width(const Text* t) const {
        TTF_Font* f = TTF_OpenFont(t->bold ? kBold : kRegular, sdl::font_pixels(t->font_size, scale()));
        int w = 0, h = 0;
        if (f) TTF_SizeUTF8(f, t->text.c_str(), &w, &h);
        if (f) TTF_CloseFont(f);
        return static_cast<float>(w) / scale();
    }
    // Null and objects without a RectTransform give a default Rect, so a lookup that may fail can
    // be passed straight in.
    static Rect rect_of(GameObject* g) {
        auto* rt = g ? g->get_component<RectTransform>() : nullptr;
        return rt ? rt->rect() : Rect{};
    }

    // Set once in SetUpTestSuite, before the first shoot() reads it.
    static inline fs::path shots;
};

// The play screen with all its pieces up at once: the lesson bar, the out-of-moves offers, a
// combo, the undo panel with a four-digit price, and a picked card.
TEST_P(LayoutScreen, ThePlayScreensPiecesStayApart) {
    // The checks sit in a callback that returns early while there is no deck. Without this flag, a
    // scene that failed to load would run no check at all and the test would pass.
    bool checked = false;
    shoot(
        "play", 330,
        [] {
            DataManager::Data.MaxLevel = 24;
            DataManager::Data.CurrentLevel = 25;
            DataManager::Data.currentArea = 2;
            detail::clear_scene_registry();
            // An empty string means the scenes were registered; otherwise the returned text shows
            // up in the failure.
            ASSERT_EQ(board::register_play_scenes(), "");
            load_scene("area_2");
        },
        [&](int frame) {
            deck* d = deck::this_deck;
            if (!d) return;
            if (frame == 240)
                if (frontend::DialogInfo* top = frontend::top_dialog()) top->press("ok");  // the goals
            if (frame == 270) {
                // The lesson bar is put straight at its shown height and given one of the lesson
                // texts, so the test need not play the lesson up to that point.
                if (TutorialScript* t = d->tutorialScript.get()) {
                    t->tutorialBar->anchored_position.y = TutorialScript::kShownY;
                    t->tutorialText->text = std::string(TutorialScript::tutorialTexts[5]);
                }
                // This has to come before the loop, whose list reads the button pointers as it
                // starts.
                make_offers(*d);
                for (auto* o :
                     {d->gameEndButton.get(), d->freeFiveCardButton.get(), d->freeThreeCardButton.get()})
                    if (o) o->Show_me();
                // Two digits for the combo. Setting the count does not touch the text, so the
                // update call has to follow.
                d->combo_count = 12;
                d->Update_combo_text();
                // The undo panel shown as it rests while undo is offered, with a four-digit price.
                if (RectTransform* box = d->undoBox.get()) box->anchored_position.y = undo_part::kShownY;
                if (Text* price = d->undo_count_text.get()) {
                    price->text = "1,000";
                    // The coin is the price's first child. It is switched on here because the last
                    // frame compares its rectangle with the price's.
                    price->transform().child(0)->game_object().set_active(true);
                }
                // The first card that is face up and free is picked, and the loop stops there; one
                // pick is enough to bring up the frame checked at the end.
                for (auto& r : d->cards_on_board)
                    if (card* c = r.get(); c && c->face_up && c->This_card_is_free()) {
                        d->SelectCard(c->my_record(), Ref<Transform>(&c->transform()));
                        break;
                    }
            }
            // The pieces were put up at frame 270, so they have 59 frames to settle before they
            // are measured on the last one.
            if (frame != 329) return;
            checked = true;
            GameObject* hud = Engine::world().find("hud");
            ASSERT_NE(hud, nullptr);
            const Rect coins = rect_of(
                hud->transform().find("coins") ? &hud->transform().find("coins")->game_object() : nullptr);
            Transform* level_t = hud->transform().find("level");
            ASSERT_NE(level_t, nullptr);
            const Rect level = rect_of(&level_t->game_object());
            GameObject* pause = Engine::world().find("pause_button");
            ASSERT_NE(pause, nullptr);
            TutorialScript* tut = d->tutorialScript.get();
            ASSERT_NE(tut, nullptr);
            const Rect bar = tut->tutorialBar->rect();
            // Only the first entry spells out std::pair: the list's element type is deduced from
            // it, and the other braces convert to that type.
            for (auto [name, r] : {std::pair{"coins", coins}, {"level", level}, {"pause", rect_of(pause)}})
                EXPECT_FALSE(overlap(bar, r))
                    << "the lesson bar " << str(bar) << " covers the " << name << " " << str(r);
            expect_text_fits(tut->tutorialText.get(), "the lesson");
            // The level pill's lines fit, inside the pill.
            for (const char* line : {"area_text", "rule_text", "level_text"}) {
                Transform* t = level_t->find(line);
                ASSERT_NE(t, nullptr) << line;
                expect_text_fits(t->game_object().get_component<Text>(), line);
                EXPECT_TRUE(inside(rect_of(&t->game_object()), level)) << line;
            }
            expect_text_fits(d->score_text.get(), "the coins");

            // Names are kept beside the rectangles for the failure messages. Hidden boosters are
            // left out, and a booster without a quantity child adds no badge.
            std::vector<std::pair<std::string, Rect>> boosters, badges;
            for (auto& b : d->bonus_button_script)
                if (b && b->game_object().active_in_hierarchy()) {
                    boosters.emplace_back(b->game_object().name(), rect_of(&b->game_object()));
                    if (Transform* q = b->transform().find("quantity"))
                        badges.emplace_back(b->game_object().name(), rect_of(&q->game_object()));
                }
            // With no boosters the loops below would compare nothing and pass.
            ASSERT_FALSE(boosters.empty());
            std::vector<std::pair<std::string, Rect>> offers;
            for (auto* o :
                 {d->gameEndButton.get(), d->freeFiveCardButton.get(), d->freeThreeCardButton.get()}) {
                // The setup skipped a missing offer, but here each of the three must exist.
                ASSERT_NE(o, nullptr);
                offers.emplace_back(o->game_object().name(), rect_of(&o->game_object()));
                for (Text* t : o->game_object().get_components_in_children<Text>())
                    expect_text_fits(t, o->game_object().name());
            }
            for (auto& [o, orect] : offers) {
                // Rectangles are in layout units, so the screen is 1920 x 1080 here even when the
                // window is 1280 x 720.
                EXPECT_TRUE(inside(orect, {0, 0, 1920, 1080})) << o;
                for (auto& [b, brect] : boosters)
                    EXPECT_FALSE(overlap(orect, brect))
                        << o << " " << str(orect) << " over " << b << " " << str(brect);
            }
            Text* combo = d->combo_text.get();
            ASSERT_NE(combo, nullptr);
            // A hidden combo would get through expect_text_fits unmeasured.
            ASSERT_TRUE(combo->game_object().active_in_hierarchy());
            expect_text_fits(combo, "the combo");
            const Rect crect = rect_of(&combo->game_object());
            // The combo is held against the badges, not the whole boosters, so it may reach over a
            // booster's picture as long as the number stays readable.
            for (auto& [b, r] : badges)
                EXPECT_FALSE(overlap(crect, r)) << "the combo over the badge of " << b;
            for (auto& [o, r] : offers) EXPECT_FALSE(overlap(crect, r)) << "the combo over " << o;

            // The undo panel: on screen with a margin, its coin beside the price, not under it.
            RectTransform* box = d->undoBox.get();
            ASSERT_NE(box, nullptr);
            // A margin of 8 units on each side: 8 + 1904 = 1912 and 8 + 1064 = 1072, which are 8
            // short of 1920 and 1080.
            EXPECT_TRUE(inside(box->rect(), {8, 8, 1904, 1064})) << str(box->rect());
            Text* price = d->undo_count_text.get();
            expect_text_fits(price, "the undo price");
            EXPECT_FALSE(overlap(rect_of(&price->transform().child(0)->game_object()),
                                 rect_of(&price->game_object())));
            EXPECT_TRUE(inside(rect_of(&price->game_object()), box->rect()));
            // A picked card shows the strong frame.
            ASSERT_TRUE(d->ghost_card_SpriteRenderer && d->ghost_card_SpriteRenderer->sprite);
            // This goes by the sprite's path; how the picture itself looks is checked in the
            // PickedCard test.
            EXPECT_EQ(d->ghost_card_SpriteRenderer->sprite->path, "Textures/UI/picked");
        });
    EXPECT_TRUE(checked);
}

// The menu: the area's title inside its plate, the level rows apart, the confirmation's lines in
// the panel.
TEST_P(LayoutScreen, TheMenusTitleAndRowsStayApart) {
    bool checked = false;
    shoot(
        "menu", 160,
        [] {
            DataManager::Data.MaxLevel = 6;
            DataManager::Data.freeTick = 3;
            detail::clear_scene_registry();
            frontend::register_main_menu_scene();
            ASSERT_EQ(board::register_play_scenes(), "");
            load_scene(frontend::kMenuScene);
        },
        [&](int frame) {
            auto* m = frontend::MainMenuScript::this_main;
            if (!m) return;
            // Opens the confirmation, which then has 59 frames to come up. The list behind it can
            // still be measured, since the checks read rectangles and not pixels.
            if (frame == 100) m->GoPlay(1, 7);
            if (frame != 159) return;
            checked = true;
            GameObject* cell = m->list->cell(0);
            ASSERT_NE(cell, nullptr);
            Transform* title = cell->transform().find("areaObject/title");
            ASSERT_NE(title, nullptr);
            const Rect plate = rect_of(&title->game_object());
            for (const char* part : {"word", "areaText"}) {
                Transform* t = title->find(part);
                ASSERT_NE(t, nullptr);
                expect_text_fits(t->game_object().get_component<Text>(), part);
                EXPECT_TRUE(inside(rect_of(&t->game_object()), plate)) << part;
            }
            auto* area = cell->get_component<frontend::AreaCellScript>();
            std::vector<Rect> buttons;
            for (int i = 0; i < area->container->transform().child_count(); ++i)
                buttons.push_back(rect_of(&area->container->transform().child(i)->game_object()));
            // The loop below indexes up to button 19, so a wrong count has to stop here.
            ASSERT_EQ(buttons.size(), 20u);
            // Row by row (7 a row): the gap under a row is at least a tenth of a button.
            for (int i = 0; i + 7 < 20; ++i) {
                const Rect& above = buttons[static_cast<std::size_t>(i)];
                const Rect& below = buttons[static_cast<std::size_t>(i + 7)];
                // y grows upwards, so above.y is the upper button's bottom edge. With above.y =
                // 500, heights of 100 and below.y = 380, the gap is 500 - 480 = 20, and at least
                // 10 is needed.
                EXPECT_GE(above.y - (below.y + below.height), above.height * 0.1f) << "rows " << i / 7;
            }
            // The confirmation: one ticket, the tickets left beside it, all inside the panel.
            const Rect panel = m->dialogConfirm->rect();
            for (Text* t : m->dialogConfirm->game_object().get_components_in_children<Text>()) {
                if (!t->game_object().active_in_hierarchy()) continue;
                expect_text_fits(t, t->game_object().name());
                EXPECT_TRUE(inside(rect_of(&t->game_object()), panel)) << t->game_object().name();
            }
            // The cost, drawn from its left edge, ends before the tickets left begin.
            EXPECT_EQ(m->amountTicketText->text, "1");
            const Rect amount = rect_of(&m->amountTicketText->game_object());
            // The drawn width counts here, not the rectangle's, because a rectangle can be much
            // wider than the single digit in it.
            EXPECT_LT(amount.x + text_width(m->amountTicketText.get()),
                      rect_of(&m->ticketsLeftText->game_object()).x);
        });
    EXPECT_TRUE(checked);
}

// Each page of How to play: its lines fit the dialog.
TEST_P(LayoutScreen, EveryHelpPageFitsItsDialog) {
    bool checked = false;
    shoot(
        "help", 100,
        [] {
            detail::clear_scene_registry();
            frontend::register_main_menu_scene();
            ASSERT_EQ(board::register_play_scenes(), "");
            load_scene(frontend::kMenuScene);
        },
        [&](int frame) {
            // Pages count from 0, so this opens the second one.
            if (frame == 70) frontend::show_help_page(1);
            if (frame != 99) return;
            checked = true;
            frontend::DialogInfo* d = frontend::top_dialog();
            ASSERT_NE(d, nullptr);
            ASSERT_EQ(d->name, "how_to_play");
            const Rect panel = rect_of(&d->game_object());
            // The pages are turned inside one callback with no frame between them, so the
            // rectangles are read straight after each turn. Messages count pages from 1.
            for (int page = 0; page < frontend::help_page_count(); ++page) {
                frontend::show_help_page(page);
                for (Text* t : d->game_object().get_components_in_children<Text>()) {
                    if (!t->game_object().active_in_hierarchy()) continue;
                    expect_text_fits(t, "page " + std::to_string(page + 1) + " " + t->game_object().name());
                    EXPECT_TRUE(inside(rect_of(&t->game_object()), panel)) << t->game_object().name();
                }
            }
            // The loop ends on the last page; without this call the picture would show that one.
            frontend::show_help_page(1);  // the picture looked at: sum 13
        });
    EXPECT_TRUE(checked);
}

// The name becomes part of the test's name, where GoogleTest takes letters, digits and underscores
// and wants no duplicates; 1280x720 meets both.
INSTANTIATE_TEST_SUITE_P(Sizes, LayoutScreen, ::testing::ValuesIn(kSizes), [](const auto& info) {
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
});

// The picked card's frame is thick and strong: a run of opaque amber across its edge.
TEST(PickedCard, TheFrameIsThickAndAmber) {
    SDL_Surface* raw = IMG_Load((fs::path(PELLAVO_ASSETS_DIR) / "Textures/UI/picked.png").c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    // RGBA32 puts the bytes in the order red, green, blue, alpha on any machine, which the indexes
    // p[0] to p[3] below rely on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    const int y = s->h / 2;
    int run = 0, best = 0;
    // The scan follows the middle row through the left quarter of the picture, where it crosses
    // the frame's left side once.
    for (int x = 0; x < s->w / 4; ++x) {
        // Rows are pitch bytes apart, which can be more than 4 * width.
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        // Nearly opaque, strong red, middling green, little blue: (255, 170, 40) passes, while a
        // light grey such as (220, 220, 220) fails on green and blue.
        const bool amber = p[3] > 200 && p[0] > 200 && p[1] > 110 && p[1] < 200 && p[2] < 90;
        // A pixel of another colour starts the count again, so best is the longest unbroken run:
        // runs of 3 and 9 give 9, not 12.
        run = amber ? run + 1 : 0;
        best = std::max(best, run);
    }
    SDL_FreeSurface(s);
    EXPECT_GE(best, 8) << "opaque amber pixels across the left edge";
}

}  // namespace
