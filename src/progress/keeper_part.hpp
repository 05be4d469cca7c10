#pragma once
// The progress keeper and the skin chooser as the board controller uses them
// (progress/keeper_part.cpp). No keeper exists until progress is built, so every call is skipped.
#include "board/deck_part.hpp"

class keeper_part : public deck_part<keeper_part> {
  public:
    bool keeper_exists() const;
    void keeper_store_win_condition_count();
    bool apply_keeper_skin();  // false when no skin chooser is in use
    void Load_from_gamemaster();
    void keeper_save_at_start();
    void keeper_show_game_screen();
};
