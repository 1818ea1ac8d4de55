// The Watch control on every row of the Weekly top scores window, the best
// ever's included: the whole row answers a click (a pointing hand and a tip
// say so, a small play mark at its right end shows it), and the row's run
// then plays in the main window's playfield.
#pragma once

#include "app/board_drawing.h"

namespace app {

class MainWindow;
class SecondaryWindow;

void AddWatchControls(SecondaryWindow& window, MainWindow& w, const BoardPicture& picture);

}  // namespace app
