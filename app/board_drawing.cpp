/*
 * Paints the weekly board picture from top to bottom and reports where its rows land.
 * PaintWeeklyBoard draws the best-ever block when ShowsBest holds. It then draws the optional
 * last-week line, the pot note and the week heading, one DrawBoardRow per entry with its rank, the
 * not-verified note, and a message when the week is empty. WeeklyBoardHeight and BoardRowPlaces
 * repeat the same vertical arithmetic through RowsTop. Any change to the spacing in
 * PaintWeeklyBoard must be mirrored there, or the window height and the click boxes drift away
 * from the drawn rows.
 */
#include "app/board_drawing.h"

#include <QPainterPath>

#include "app/panel_text.h"
#include "app/window_art.h"
#include "arcade/avatars.h"
#include "game/renderer.h"

namespace app {
namespace {

// The base fill of every row; the best row and the player's own row blend it with a gold or an
// orange tint.
constexpr game::Rgb kRow{8, 18, 36};
constexpr int kRowHeight = 50;
// A 50-high row plus a 4-pixel gap before the next one.
constexpr int kRowStep = 54;
// Drawn at y + 4 inside a 50-high row, which leaves 8 pixels below the circle.
constexpr int kAvatarSize = 38;
constexpr const char* kBestHeading = "Highest Score Ever";
constexpr const char* kPotNote = "Pot accumulates until Saturday noon, UK time.";
constexpr const char* kWeekHeading = "Top scores for this week.";
constexpr int kLastWeekStep = 26;  // last week's payout line, above the pot note

// The text box from (left, top) to (right, bottom), both edges inside.
QRect Box(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }

// A best ever with a score below 1 is hidden. Painting, height and row places all ask this same
// test, so they agree on whether the block exists.
bool ShowsBest(const arcade::WeeklyBoard& board) { return board.hasBest && board.best.score >= 1; }

// The best ever's row, and where the week's rows begin under the headings
// (and last week's payout line, when there is one).
constexpr int kBestRowTop = 46;
// Mirrors the y steps of PaintWeeklyBoard. With a best ever and a last-week line: 46 + 50 + 24 =
// 120, plus 26, plus 80 gives 226. With neither it is 16 + 80 = 96. The 80 covers the pot note,
// the week heading and its rule.
int RowsTop(const arcade::WeeklyBoard& board, bool lastWeekLine) {
    return (ShowsBest(board) ? kBestRowTop + kRowHeight + 24 : 16) + (lastWeekLine ? kLastWeekStep : 0) + 80;
}

}  // namespace

// The avatar map is keyed by this same string, so the shown name, the avatar lookup and the
// own-row test in DrawBoardRow all use one value.
std::string DisplayName(const arcade::BoardEntry& entry) { return arcade::AvatarKey(entry); }

// save/restore keeps the clip, hints, pen, brush and font set here from leaking into the caller's
// painting.
void DrawAvatar(QPainter& p, int x, int y, const std::string& key, const std::map<std::string, QImage>& avatars,
                const game::UiFonts& fonts) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath circle;
    circle.addEllipse(QRectF(x, y, kAvatarSize, kAvatarSize));
    p.setClipPath(circle);
    const auto image = avatars.find(key);
    // A missing key or a null image both fall back to the initial on a dark disc.
    if (image != avatars.end() && !image->second.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRect(x, y, kAvatarSize, kAvatarSize), image->second);
    } else {
        p.fillPath(circle, QColor(36, 26, 10));
        QFont initialFont = fonts.secondary;
        initialFont.setPixelSize(17);
        initialFont.setBold(true);
        p.setFont(initialFont);
        p.setPen(QColor(246, 232, 200));
        // The first character of the name, upper-cased; an empty key shows "?".
        const QString initial = key.empty() ? QString("?") : QString::fromUtf8(key.c_str()).left(1).toUpper();
        p.drawText(QRect(x, y, kAvatarSize, kAvatarSize), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip,
                   initial);
    }
    // Clipping is turned off so the ring below is drawn whole instead of being cut by the circular
    // clip.
    p.setClipping(false);
    p.setPen(QPen(QColor(168, 108, 24), 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(x, y, kAvatarSize - 1, kAvatarSize - 1));
    p.restore();
}

int DrawBoardRow(QPainter& p, const BoardPicture& picture, int y, const arcade::BoardEntry& row, const QString& label,
                 const QColor& border, const QColor& score, bool best) {
    const int W = picture.width;
    const game::UiFonts& fonts = *picture.fonts;
    const std::string name = DisplayName(row);
    // The non-empty test keeps a row whose display name is empty from matching when there is no
    // own name.
    const bool own = !picture.ownName.empty() && name == picture.ownName;
    // The best tint wins over the own tint when a row is both.
    const QColor fill = best  ? game::ToColour(BlendColour(kRow, {232, 196, 72}, 28))
                        : own ? game::ToColour(BlendColour(kRow, {255, 120, 40}, 40))
                              : game::ToColour(kRow);
    const QRectF box(20, y, W - 40, kRowHeight);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(fill);
    const double pen = best ? 2 : 1;
    p.setPen(QPen(border, pen));
    // Inset by half the pen width so the stroke stays inside the 50-pixel box; the best row's
    // 2-pixel pen is inset by 1.
    p.drawRoundedRect(box.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), 5, 5);
    p.restore();

    // Without a label the avatar sits at x 36. With one, the rank is centred in 30..62 and the
    // avatar moves to 68.
    int x = 36;
    if (!label.isEmpty()) {
        p.setFont(fonts.title);
        p.setPen(border);
        p.drawText(Box(30, y, 62, y + kRowHeight), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, label);
        x = 68;
    }
    DrawAvatar(p, x, y + 4, name, *picture.avatars, fonts);

    p.setFont(fonts.buttons);
    p.setPen(art::kPale);
    // The name starts 52 pixels right of the avatar (38 of circle, 14 of gap) and stops at W -
    // 160, short of the score box at W - 152. Longer names are elided to that width.
    const QRect nameBox = Box(x + 52, y, W - 160, y + kRowHeight);
    const QString shown =
        QFontMetrics(fonts.buttons).elidedText(QString::fromStdString(name), Qt::ElideRight, nameBox.width());
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, shown);

    p.setFont(fonts.hud);
    p.setPen(score);
    p.drawText(Box(W - 152, y, W - 36, y + kRowHeight),
               Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, QString::number(row.score));
    // Callers chain rows by feeding this y back in; it advances by kRowStep, 54.
    return y + kRowStep;
}

// The row pointers point into *picture.board, so the places are only usable while that board
// lives. Each box matches the drawn row box: x 20, width W - 40.
std::vector<BoardRowPlace> BoardRowPlaces(const BoardPicture& picture) {
    const arcade::WeeklyBoard& board = *picture.board;
    const int width = picture.width;
    std::vector<BoardRowPlace> places;
    if (ShowsBest(board)) places.push_back({QRect(20, kBestRowTop, width - 40, kRowHeight), &board.best});
    // Uses the same last-week test as PaintWeeklyBoard, so the boxes line up with the painted
    // rows.
    int y = RowsTop(board, !picture.lastWeek.empty());
    for (const arcade::BoardEntry& row : board.entries) {
        places.push_back({QRect(20, y, width - 40, kRowHeight), &row});
        y += kRowStep;
    }
    return places;
}

int WeeklyBoardHeight(const arcade::WeeklyBoard& board, bool lastWeekLine) {
    const int rowsTop = RowsTop(board, lastWeekLine);
    // An empty week reserves 40 for the message. Three rows take 3 * 54 = 162, so with no best
    // ever and no last-week line the height is 96 + 162 + 16 = 274.
    const int rows = board.entries.empty() ? 40 : static_cast<int>(board.entries.size()) * kRowStep;
    return rowsTop + rows + 16;
}

void PaintWeeklyBoard(QPainter& p, const BoardPicture& picture) {
    const int W = picture.width;
    const arcade::WeeklyBoard& board = *picture.board;
    const game::UiFonts& fonts = *picture.fonts;
    // The viewport is cleared first, so the picture can be repainted without leftovers.
    p.fillRect(p.viewport(), art::kWindowBack);
    p.setRenderHint(QPainter::Antialiasing, true);

    int y = 16;
    if (ShowsBest(board)) {
        p.setFont(fonts.title);
        p.setPen(art::kGold);
        p.drawText(Box(28, 16, W - 28, 42), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                   kBestHeading);
        DrawBoardRow(p, picture, kBestRowTop, board.best, QString(), art::kGold, art::kGold, true);
        const int rowEnd = kBestRowTop + kRowHeight;
        // A 1-pixel cyan rule 10 below the best row; the text below starts at 46 + 50 + 24 = 120.
        p.fillRect(28, rowEnd + 10, W - 56, 1, art::kCyan);
        y = rowEnd + 24;
    }

    if (!picture.lastWeek.empty()) {
        p.setFont(fonts.labels);
        p.setPen(art::kGold);
        // Elided to W - 56, the room between the 28-pixel margins.
        const QString line =
            QFontMetrics(fonts.labels).elidedText(QString::fromStdString(picture.lastWeek), Qt::ElideRight, W - 56);
        p.drawText(Box(28, y, W - 28, y + 24), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                   line);
        y += kLastWeekStep;
    }
    p.setFont(fonts.labels);
    p.setPen(art::kMuted);
    p.drawText(Box(28, y, W - 28, y + 24), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
               kPotNote);
    p.setFont(fonts.title);
    p.setPen(art::kPale);
    p.drawText(Box(28, y + 26, W - 28, y + 62), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
               kWeekHeading);
    p.fillRect(28, y + 66, W - 56, 1, art::kCyan);
    // This 80 is the same amount RowsTop adds, so row boxes and drawn rows agree.
    y += 80;

    int rank = 0;
    for (const arcade::BoardEntry& row : board.entries) {
        ++rank;
        // Rank 1 gets a gold border and score; the others get a cyan border and an orange score.
        const bool first = rank == 1;
        y = DrawBoardRow(p, picture, y, row, QString::number(rank), first ? art::kGold : art::kCyan,
                         first ? art::kGold : art::kOrange, false);
    }
    // The note is drawn only when its text is non-empty, and then it pushes the message down by
    // 26.
    if (const std::string notVerified = arcade::NotVerifiedText(board.notVerified); !notVerified.empty()) {
        p.setFont(fonts.labels);
        p.setPen(art::kMuted);
        p.drawText(Box(28, y, W - 28, y + 24), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                   QString::fromStdString(notVerified));
        y += 26;
    }
    if (board.entries.empty()) {
        p.setFont(fonts.buttons);
        p.setPen(art::kMuted);
        // The board's own message is preferred; the shared no-scores text is shown only when that
        // is empty.
        const std::string text = board.message.empty() ? arcade::kNoScoresPosted : board.message;
        p.drawText(Box(28, y, W - 28, y + 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                   QString::fromStdString(text));
    }
}

}  // namespace app
