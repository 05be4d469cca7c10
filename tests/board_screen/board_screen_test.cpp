// The landed board as the desktop host draws it: faces where cards are free, backs where they are
// covered. Runs the real binary under SDL's offscreen driver on a fixture board, and works out
// from the board file itself which cards are covered and where their centres fall on screen.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kv_store.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Card {
    std::string name;
    double x, y, z, big, small;
    std::vector<std::pair<double, double>> points;
    double w, h;
};

std::vector<Card> read_cards(const fs::path& file) {
    std::ifstream in(file);
    json doc = json::parse(in);
    std::vector<Card> out;
    for (auto& c : doc["cards"]) {
        EXPECT_EQ(c["rotation_z"].get<double>(), 0.0) << "this check handles upright cards only";
        Card k{c["name"],
               c["x"],
               c["y"],
               c["z"],
               c["big_radius"],
               c["small_radius"],
               {},
               c["collider"]["width"],
               c["collider"]["height"]};
        // Overlap points turn with the card, which lies turned half a turn about y: x mirrors.
        for (auto& p : c["overlap_small"]) k.points.emplace_back(-p[0].get<double>(), p[1].get<double>());
        out.push_back(k);
    }
    return out;
}

bool circle_meets_box(double cx, double cy, double r, const Card& b) {
    const double nx = std::clamp(cx, b.x - b.w / 2, b.x + b.w / 2);
    const double ny = std::clamp(cy, b.y - b.h / 2, b.y + b.h / 2);
    return std::hypot(cx - nx, cy - ny) <= r;
}

// Covered: a nearer card's collider meets one of the card's circles.
bool covered(const Card& c, const std::vector<Card>& all) {
    for (const Card& o : all) {
        if (o.z >= c.z) continue;
        if (circle_meets_box(c.x, c.y, c.big, o)) return true;
        for (auto& [px, py] : c.points)
            if (circle_meets_box(c.x + px, c.y + py, c.small, o)) return true;
    }
    return false;
}

class Picture {
  public:
    explicit Picture(const fs::path& file) {
        if (SDL_Surface* s = IMG_Load(file.c_str())) {
            s_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
        }
    }
    ~Picture() {
        if (s_) SDL_FreeSurface(s_);
    }
    bool ok() const { return s_ != nullptr; }
    int w() const { return s_->w; }
    int h() const { return s_->h; }
    // Share of pixels in the rectangle that are paper white (card faces).
    double white_share(int x0, int y0, int x1, int y1) const {
        int n = 0, white = 0;
        for (int y = std::max(0, y0); y < std::min(h(), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w(), x1); ++x) {
                const Uint8* p = static_cast<const Uint8*>(s_->pixels) + y * s_->pitch + x * 4;
                ++n;
                white += p[0] > 215 && p[1] > 215 && p[2] > 205;
            }
        return n ? double(white) / n : 0;
    }

  private:
    SDL_Surface* s_ = nullptr;
};

}  // namespace

TEST(BoardScreen, LandedBoardShowsFacesWhereFreeAndBacksWhereCovered) {
    const fs::path tmp = fs::temp_directory_path() / ("pellavo-board-screen-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp / "content" / "boards");
    fs::create_directories(tmp / "content" / "scenes");
    const fs::path board_file = fs::path(PELLAVO_FIXTURES_DIR) / "boards" / "small_pyramid.json";
    fs::copy_file(board_file, tmp / "content" / "boards" / "small_pyramid.json");
    const std::string scene = R"({"deck": {
        "main_rule_selected": "chain", "boards_to_use_selected": "current_only", "arrayLength": 0,
        "board_array": [], "board_array_length": 1, "board": "small_pyramid", "deck_card_left": 8,
        "animation_duration": 0.25, "rotation_duration": 0.25, "enhanced_animation": false,
        "verticalVariation": [], "verticalVariationMultiplier": 0,
        "distribute_card_metod_for_turn_up_a_covered_card": "none",
        "chance_of_turn_up_a_covered_card_at_start": 0, "percentage_of_turn_up_a_covered_card_at_start": 0,
        "useMinimumAmountOfDecksToFillBoardAndBottomDeck": false,
        "card_back_sprite": "Textures/Cards/back_0", "background_image": "Textures/UI/table_0",
        "show_goals_window_at_start_selected": "no"}})";
    // Every area needs its scene; the one shown is area_1.
    for (const char* name : {"area_1.json", "area_2.json", "area_3.json"})
        std::ofstream(tmp / "content" / "scenes" / name) << scene;

    fs::create_directories(tmp / "data");
    // Level 1's rule has been shown already: nothing covers the board.
    pellavo::KeyValueStore(tmp / "data" / "prefs.sqlite").set_int("pellavo.how_to_play_seen.1", 1);
    const fs::path shot = tmp / "landed.png";
    const std::string cmd = "cd '" + tmp.string() +
                            "' && SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software " +
                            "SDL_AUDIODRIVER=dummy PELLAVO_CONTENT_DIR='" + (tmp / "content").string() +
                            "' '" + PELLAVO_BINARY + "' --data-dir '" + (tmp / "data").string() +
                            "' --seed 3 --scene area_1 --window 1920x1080 --frames 180 --screenshot '" +
                            shot.string() + "' </dev/null >/dev/null 2>'" + (tmp / "err.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    std::ifstream err_in(tmp / "err.txt");
    std::stringstream err;
    err << err_in.rdbuf();
    ASSERT_EQ(status, 0) << err.str();
    Picture pic(shot);
    ASSERT_TRUE(pic.ok()) << err.str();
    ASSERT_EQ(pic.w(), 1920);
    ASSERT_EQ(pic.h(), 1080);

    const auto cards = read_cards(board_file);
    int free_cards = 0, covered_cards = 0;
    for (const Card& c : cards) {
        SCOPED_TRACE(c.name);
        // The upper half of the card: rows in front of it only overlap its lower corners.
        auto px = [](double x) { return static_cast<int>(std::lround((x + 9.6) * 100)); };
        auto py = [](double y) { return static_cast<int>(std::lround((5.4 - y) * 100)); };
        const double share = pic.white_share(px(c.x - 0.5), py(c.y + 0.9), px(c.x + 0.5), py(c.y + 0.2));
        if (covered(c, cards)) {
            ++covered_cards;
            EXPECT_LT(share, 0.05) << "a covered card shows its back";
        } else {
            ++free_cards;
            EXPECT_GT(share, 0.4) << "a free card shows its face";
        }
    }
    EXPECT_EQ(free_cards, 3);
    EXPECT_EQ(covered_cards, 3);
    fs::remove_all(tmp);
}
