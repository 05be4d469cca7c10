#pragma once
// The end state of a board in few words, read from the protocol's own state: what a replay file
// keeps and compares (board/board_digest.cpp, docs/replays.md).
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace board {

// From a "board" state section and the coin balance: each card's place, face and obstacle
// (only "off" once it has left the board), the card and web counts, the pile, the stock left,
// the coins, the undo depth, how many cards lie on a place another card already holds, how far
// the counts that end the board are from the cards and web hit points on it, and the result.
// Null for a null board.
nlohmann::json end_state_digest(const nlohmann::json& board, int coins);

// One line per field where `expected` and `actual` differ ("cards[3]: ..."); empty when equal.
std::vector<std::string> digest_differences(const nlohmann::json& expected, const nlohmann::json& actual);

// Automation: {"cmd":"digest"} answers {"digest": the live board's digest} (null outside a play
// scene).
void register_digest_command();

}  // namespace board
