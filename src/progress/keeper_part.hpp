#pragma once
// The progress keeper and the skin chooser as the board controller uses them
// (progress/keeper_part.cpp). Without a keeper every call is skipped.
#include "board/deck_part.hpp"
#include "frontend/play_scene_script.hpp"

class keeper_part : public deck_part<keeper_part> {
  public:
    bool keeper_exists() const;
    void keeper_store_win_condition_count();
    bool apply_keeper_skin();  // false when no skin chooser is in use
    void Load_from_gamemaster();
    void Save_in_gamemaster(bool go_to_next_board = false);
    void keeper_save_at_start();
    void keeper_show_game_screen();
    // A won stage board: its record moves on to the next board; the stage's last board solves it.
    // The award is recorded with it and then paid (settle_stage_award).
    void keeper_board_won(int award = 0);
    // The result buttons in a stage scene: the next board, the same one, or the stage screen.
    // Escape on a stage board: back one keeper screen, or the pause screen from the game.
    void keeper_escape();
    void keeper_route(frontend::PlaySceneScript::option_next option);
};

// Pays the stage award recorded with a win and not yet paid (a stop came between), and forgets
// marks of awards already settled. Run at start and after each stage win.
void settle_stage_award();
