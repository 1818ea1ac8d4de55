/*
 * Turns a client size into control rectangles and a field unit, and bounds window size and
 * placement to the screen. Relayout places the panel controls at fixed pixels and pins the close
 * button, version and status lines to the bottom edge. The playfield gets the rest, grown when
 * needed to hold an active run's field. FieldUnit, MinimumClientSize and LargestFieldUnit convert
 * between pixels and 22 by 20 cells using matching room constants. FitInside and PositionBeside
 * keep frames inside a work area.
 */
#include "layout.h"

#include <algorithm>

namespace app {
namespace {

// The room around the field: the frame and HUD beside it, the header, panel
// and status lines above and below it.
constexpr int kCellWidth = 22;
constexpr int kCellHeight = 20;
// 322 = 32 of field margins + 290 of HUD and frame across, and 322 = 256 + 66 down, matching the
// growth in Relayout.
constexpr int kSideRoom = 322;
constexpr int kTopBottomRoom = 322;
constexpr Size kMinimumWindow{1200, 1040};

// The field starts at x 16 and y 178 and ends 78 above the bottom, just over the status line at H
// - 74; the floors keep it usable in tiny windows.
int FieldWidth(int clientWidth) { return std::max(clientWidth - 32, 400); }
int FieldHeight(int clientHeight) { return std::max(clientHeight - 256, 200); }

}  // namespace

int FieldUnit(int clientWidth, int clientHeight) {
    // For a 1320 by 1300 client: (1288 - 296) / 22 = 45 across and (1044 - 52) / 20 = 49 down, so
    // the unit is 45.
    const int across = std::max((FieldWidth(clientWidth) - 296) / kCellWidth, kMinFieldUnit);
    const int down = std::max((FieldHeight(clientHeight) - 52) / kCellHeight, kMinFieldUnit);
    return std::min(across, down);
}

void PlaceWalletLines(int walletTextWidth, Rect& walletLine, Rect& balanceLine) {
    // The wallet line is at least 80 wide, and the balance line starts 20 pixels after its end;
    // for text 200 wide the width is 208 and the balance sits at x 244.
    const int width = std::max(walletTextWidth + 8, 80);
    walletLine = {16, 92, width, 22};
    balanceLine = {width + 36, 92, 360, 22};
}

ShellLayout Relayout(int W, int H, int walletTextWidth, const RunField& run) {
    ShellLayout layout;
    auto& c = layout.controls;
    c[kGearButton] = {376, 20, 44, 38};
    c[kPlayButton] = {428, 22, 150, 34};
    c[kConnectButton] = {586, 22, 110, 34};
    c[kUnbindButton] = {704, 22, 100, 34};
    c[kTitleLabel] = {96, 14, 264, 36};
    c[kSubtitleLabel] = {96, 50, 220, 20};
    PlaceWalletLines(walletTextWidth, c[kWalletLine], c[kBalanceLine]);
    c[kPotLine] = {16, 116, W - 32, 22};
    c[kRecordButton] = {16, 140, 140, 34};
    c[kWeeklyButton] = {164, 140, 170, 34};
    c[kHelpButton] = {342, 140, 90, 34};
    c[kReportButton] = {440, 140, 90, 34};
    c[kCloseButton] = {(W - 110) / 2, H - 50, 110, 34};
    c[kVersionLabel] = {16, H - 42, 240, 20};
    c[kStatusLine] = {16, H - 74, W - 32, 20};

    int width = FieldWidth(W);
    int height = FieldHeight(H);
    if (run.active && run.cols > 0 && run.rows > 0) {
        // A run keeps its field whole, however small the window became.
        width = std::max(width, std::max(run.cols, kMinFieldUnit) * kCellWidth + 290);
        height = std::max(height, std::max(run.rows, kMinFieldUnit) * kCellHeight + 66);
    }
    c[kPlayfieldId] = {16, 178, width, height};
    // Derived from the client size, not from the grown field: this is the unit a new run would
    // take.
    layout.fieldUnit = FieldUnit(W, H);
    return layout;
}

Size MinimumClientSize(const RunField& run, FrameRoom frame, Size most) {
    const bool sized = run.active && run.cols > 0 && run.rows > 0;
    const int cols = sized ? std::max(run.cols, kMinFieldUnit) : kMinFieldUnit;
    const int rows = sized ? std::max(run.rows, kMinFieldUnit) : kMinFieldUnit;
    // With no run: 18 * 22 + 322 = 718, against 1200 minus the frame width; with a 16-pixel frame
    // the floor of 1184 wins.
    const int w = std::max(cols * kCellWidth + kSideRoom, kMinimumWindow.w - frame.w);
    const int h = std::max(rows * kCellHeight + kTopBottomRoom, kMinimumWindow.h - frame.h);
    // Capping by `most` can take the result below the 1200 by 1040 floor on a small screen.
    return {std::min(w, most.w), std::min(h, most.h)};
}

int LargestFieldUnit(Size most) {
    const int across = (most.w - kSideRoom) / kCellWidth;
    const int down = (most.h - kTopBottomRoom) / kCellHeight;
    // For a 1920 by 1040 client: (1920 - 322) / 22 = 72 and (1040 - 322) / 20 = 35, so the unit is
    // 35.
    return std::max(std::min(across, down), kMinFieldUnit);
}

Rect FitInside(const Rect& frame, const Rect& workArea) {
    Rect fit = frame;
    fit.w = std::min(fit.w, workArea.w);
    fit.h = std::min(fit.h, workArea.h);
    // Shrinking first guarantees Right() - w is not left of the work area's x, which std::clamp
    // needs (low not above high).
    fit.x = std::clamp(fit.x, workArea.x, workArea.Right() - fit.w);
    fit.y = std::clamp(fit.y, workArea.y, workArea.Bottom() - fit.h);
    return fit;
}

Rect PositionBeside(const Rect& mainWindow, Size popup, const Rect& workArea) {
    int x = mainWindow.Right() + 8;
    // Falls back to the left side when the right side overflows; the max below keeps the window
    // from starting left of the work area.
    if (x + popup.w > workArea.Right()) x = mainWindow.x - popup.w - 8;
    int y = mainWindow.y;
    // A window that would cross the bottom is moved up so its bottom edge meets the work area's
    // bottom.
    if (y + popup.h > workArea.Bottom()) y = workArea.Bottom() - popup.h;
    return {std::max(x, workArea.x), std::max(y, workArea.y), popup.w, popup.h};
}

}  // namespace app
