// The weekly board on the main window: one load at a time on a worker (a
// second request waits for the first to finish), the result with its decoded
// avatars, and the Weekly top scores window that shows it.
#pragma once

#include <QImage>
#include <map>
#include <string>

#include "app/wallet_bridge.h"
#include "arcade/board.h"

namespace app {

class MainWindow;

// The board as the window shows it, owned by the UI thread.
struct BoardView {
    bool loading = false;    // a board worker runs
    bool loadAgain = false;  // asked for again while one ran
    arcade::WeeklyBoard board;
    std::map<std::string, QImage> avatars;       // by display name
    std::vector<arcade::PayoutWinner> lastWeek;  // last week's payout; empty when none was found
};

// Starts a load, or notes that another is wanted when one runs.
void LoadWeeklyBoard(MainWindow& w);
// The board worker's result: kept, its avatars decoded, the window shown.
void OnBoardDone(MainWindow& w, BoardLoad load);
// (Re)creates the Weekly top scores window beside the main window.
void ShowWeeklyBoard(MainWindow& w);

// Decodes the avatars' bytes with the image readers there are; a body that
// does not decode is left out (its row shows the initial instead).
std::map<std::string, QImage> DecodeAvatars(const std::map<std::string, std::string>& bytes);

}  // namespace app
