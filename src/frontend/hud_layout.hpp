#pragma once
// Where the play screen's top bar sits, for the bar itself (board/play_hud.hpp) and for the
// buttons placed beside it (frontend/navigation_part.cpp).

namespace frontend {

// On the 1920 x 1080 layout canvas (origin lower-left, y up). Boards keep their cards below
// y = 4.3 world units (layout 970), so the bar's pieces stay above that.
struct play_hud_layout {
    static constexpr float top_margin = 16;
    static constexpr float side_margin = 28;
    static constexpr float pill_height = 70;
    static constexpr float coin_pill_width = 300;
    static constexpr float coin_size = 84;
    // Two lines: the area and its rule side by side, the level under them.
    static constexpr float level_pill_width = 340;
    static constexpr float level_pill_height = 84;
    // Lowest layout y any piece of the bar reaches (the coin is the tallest piece).
    static constexpr float bottom = 1080 - top_margin - coin_size;
};

}  // namespace frontend
