#pragma once
// Skins outside stage mode: the same chooser and the same stored choices, opened as a dialog from
// the options, and applied to every campaign board at its start.
class deck;

namespace progress {

// Paints a board without a keeper with the stored skin. False (the board keeps the game's own
// faces and back) when the content has no skins or the player never chose one. The first face
// set stands for the game's own faces, gold and four-colour suits included.
bool apply_campaign_skin(deck& d);

// The chooser as a dialog over the scene: OK keeps the choice (for the running board too),
// Cancel leaves the stored one. Made once per scene.
void show_skin_dialog();
bool skin_dialog_showing();

// Installs the dialog as the options' Skins button (when the content has skins).
void register_campaign_skins();

}  // namespace progress
