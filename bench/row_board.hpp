#pragma once
// A board of the benchmarks: rows of cards, each row on the lower edge of the one above, so the
// free test has covering lists to walk.
#include <memory>
#include <string>

#include "board/board_template.hpp"

namespace bench {

inline std::shared_ptr<board::board_template> row_board(const std::string& name, int rows, int cols) {
    auto b = std::make_shared<board::board_template>();
    b->name = name;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            board::card_design c;
            c.name = "c" + std::to_string(row) + "_" + std::to_string(col);
            c.position = {-7.2f + 1.2f * static_cast<float>(col), 3.0f - 1.0f * static_cast<float>(row),
                          -0.1f * static_cast<float>(row)};
            c.big_radius = 0.3f;
            c.small_radius = 0.2f;
            c.overlap_small = {{-0.6f, -0.9f}, {0.6f, -0.9f}};
            b->cards.push_back(c);
        }
    return b;
}

// The same with a short stock dealt by the usual guarantees, as the solver's benchmarks use it.
inline std::shared_ptr<board::board_template> dealt_row_board(const std::string& name, int rows, int cols) {
    auto b = row_board(name, rows, cols);
    b->level_script.totalCard = 24;
    b->level_script.maxUselessCard = 3;
    b->level_script.firstCardAlwaysUsual = true;
    b->level_script.neverSameCardRankTwiceInARow = true;
    b->level_script.useMinimumAmountOfDecksToFillBoardAndBottomDeck = true;
    return b;
}

}  // namespace bench
