#pragma once
// The options dialog, opened from the menu's options button and the pause dialog.
namespace frontend {

// Slides the options dialog in over the current scene.
void ShowOptions();

}  // namespace frontend
