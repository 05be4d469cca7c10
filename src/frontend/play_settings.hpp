#pragma once
// Player settings of the desktop edition, kept in the key-value store under keys of our own
// (never in the profile file): dimming of covered face-up cards and the four-colour suits.
namespace frontend {

inline constexpr const char* kDimBlockedKey = "pellavo.dim_blocked_cards";
inline constexpr const char* kFourColourKey = "pellavo.four_colour_suits";

// On unless the player turned it off.
bool dim_blocked_cards();
void set_dim_blocked_cards(bool on);
// Off unless the player turned it on.
bool four_colour_suits();
void set_four_colour_suits(bool on);

// Told after either setting changes, so the board can redraw its cards: the board's keys and
// pointer aids (src/board/board_keys.cpp) register while they live.
class SettingsListener {
  public:
    virtual ~SettingsListener() = default;
    virtual void play_settings_changed() = 0;
};
void add_settings_listener(SettingsListener* listener);
void remove_settings_listener(SettingsListener* listener);

}  // namespace frontend
