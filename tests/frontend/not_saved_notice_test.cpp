// The window's strip saying what the run will not save: each new cause once, for a few seconds,
// across scene loads.
#include "frontend/not_saved_notice.hpp"

#include <gtest/gtest.h>

#include "board/board_support.hpp"
#include "platform/engine.hpp"
#include "platform/not_saved.hpp"
#include "platform/scene.hpp"

namespace {

using namespace pellavo;

struct NotSavedNoticeTest : board_test::BoardTest {};

TEST_F(NotSavedNoticeTest, EachNewCauseShowsOnceAndGoesAfterItsSeconds) {
    clear_not_saved_reports();
    frontend::NotSavedNotice* notice = frontend::make_not_saved_notice();
    Ref<frontend::NotSavedNotice> live(notice);
    Engine::advance(0.5);
    EXPECT_EQ(notice->shown(), "") << "nothing to say";
    report_not_saved("the profile is not saved: disk full");
    Engine::advance(0.1);
    EXPECT_EQ(notice->shown(), "The profile is not saved: disk full");
    report_not_saved("the profile is not saved: disk full");  // said already: not again
    Engine::advance(frontend::NotSavedNotice::kShownSeconds);
    EXPECT_EQ(notice->shown(), "");
    // The strip survives a scene load and says a new cause then.
    register_scene("other", [] {});
    load_scene("other");
    Engine::advance(0.1);
    ASSERT_TRUE(live);
    report_not_saved("settings, statistics and stage progress are not saved: read-only");
    Engine::advance(0.1);
    EXPECT_EQ(live->shown(), "Settings, statistics and stage progress are not saved: read-only");
    clear_not_saved_reports();
}

}  // namespace
