// Drawing the Weekly top scores window: the highest score ever, the week's
// rows with rank, avatar, name and score, the player's own row picked out,
// and the text shown when the week has no rows.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <map>
#include <string>
#include <vector>

#include "arcade/board.h"
#include "game/ui_fonts.h"

namespace app {

// Everything one picture of the board depends on.
struct BoardPicture {
    const arcade::WeeklyBoard* board = nullptr;
    const std::map<std::string, QImage>* avatars = nullptr;  // decoded, by display name
    std::string ownName;  // the bound wallet's paymail alias; its rows are picked out
    const game::UiFonts* fonts = nullptr;
    int width = 0;         // client width
    std::string lastWeek;  // last week's payout line; empty: none
};

// The name a board row shows: its handle, else its paymail's alias, else its pay address.
std::string DisplayName(const arcade::BoardEntry& entry);

void PaintWeeklyBoard(QPainter& p, const BoardPicture& picture);

// The height the board's picture takes: the best ever, last week's payout
// line when there is one, the headings and every row of the week, with a
// margin below.
int WeeklyBoardHeight(const arcade::WeeklyBoard& board, bool lastWeekLine = false);

// Where each row of the picture lies, the best ever first when it is shown.
struct BoardRowPlace {
    QRect box;
    const arcade::BoardEntry* row = nullptr;
};
std::vector<BoardRowPlace> BoardRowPlaces(const BoardPicture& picture);

// One row from `y` (50 high); returns the y of the next one.
int DrawBoardRow(QPainter& p, const BoardPicture& picture, int y, const arcade::BoardEntry& row, const QString& label,
                 const QColor& border, const QColor& score, bool best);

// The name's picture in a 38-pixel circle at (x, y), or its initial on a dark disc.
void DrawAvatar(QPainter& p, int x, int y, const std::string& key, const std::map<std::string, QImage>& avatars,
                const game::UiFonts& fonts);

}  // namespace app
