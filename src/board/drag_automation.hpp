#pragma once
// {"cmd":"drag"}: a press, moves over some seconds and a release at reference-screen points, a
// board card or the pile; a drag may be left held and go on in the next request
// (docs/automation.md).

namespace board {

void register_drag_command();

}  // namespace board
