// Where the main window's controls go for a client size, the field unit N
// that a new run takes, and the smallest window that shows a run's whole
// field. Pure arithmetic, so it is tested without any widget.
#pragma once

#include <map>

namespace app {

// Control ids of the main window.
enum ControlId : int {
    kConnectButton = 1001,
    kUnbindButton = 1002,
    kWalletLine = 1003,
    kBalanceLine = 1004,
    kPlayButton = 1005,
    kRecordButton = 1006,
    kStatusLine = 1007,
    kTitleLabel = 1008,
    kSubtitleLabel = 1009,
    kPotLine = 1011,
    kWeeklyButton = 1012,
    kHelpButton = 1013,
    kCloseButton = 1014,
    kGearButton = 1015,
    kVersionLabel = 1016,
    kReportButton = 1017,
};

// The playfield window has no control id of its own.
inline constexpr int kPlayfieldId = 0;

inline constexpr int kHeaderBandHeight = 86;
inline constexpr int kDefaultWindowWidth = 1320;
inline constexpr int kDefaultWindowHeight = 1300;
inline constexpr int kMinFieldUnit = 18;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
    bool operator==(const Rect&) const = default;
};

struct Size {
    int w = 0, h = 0;
    bool operator==(const Size&) const = default;
};

// The field of the run on screen: set once a run has started (any phase but
// idle) and its unit is known; it keeps the window large enough for it.
struct RunField {
    bool active = false;
    int cols = 0;
    int rows = 0;
};

struct ShellLayout {
    std::map<int, Rect> controls;  // by control id, the playfield under kPlayfieldId
    int fieldUnit = kMinFieldUnit;
};

// The field unit for a client size: how many 22 x 20 cells fit beside the
// HUD and under the panel, at least 18.
int FieldUnit(int clientWidth, int clientHeight);

// The wallet line sized to its text, the balance line right after it.
void PlaceWalletLines(int walletTextWidth, Rect& walletLine, Rect& balanceLine);

// Every control of the main window for a client size.
ShellLayout Relayout(int clientWidth, int clientHeight, int walletTextWidth, const RunField& run);

// The room a window manager's frame (border and title bar) takes around a
// client area, across and down.
struct FrameRoom {
    int w = 0, h = 0;
};

// No screen limit: the client area a screen of any size gives.
inline constexpr Size kAnyScreen{1 << 20, 1 << 20};

// The smallest client area: the run's whole field with the panel and HUD
// around it, and never below a 1200 x 1040 window, frame included; but never
// more than `most`, the client area the screen has room for. On a smaller
// screen the window takes what there is and the field derives from that.
Size MinimumClientSize(const RunField& run, FrameRoom frame = {}, Size most = kAnyScreen);

// The largest field unit whose whole field, panel and HUD fit a client area
// of `most` (at least the smallest unit).
int LargestFieldUnit(Size most);

// A window's frame rectangle shrunk to the work area where it is larger and
// moved inside it where it sticks out.
Rect FitInside(const Rect& frame, const Rect& workArea);

// A secondary window of the given size beside the main window: right of it,
// or left when that would leave the work area, kept inside the work area's
// left, top and bottom.
Rect PositionBeside(const Rect& mainWindow, Size popup, const Rect& workArea);

}  // namespace app
