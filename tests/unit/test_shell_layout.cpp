// The main window's arithmetic: the field unit, the playfield that keeps a
// run whole, the minimum size and secondary windows placed beside it.
#include <gtest/gtest.h>

#include "app/layout.h"

namespace {

using app::Rect;
using app::RunField;

TEST(ShellLayout, FieldUnitFollowsTheSmallerRoomAndNeverDropsBelow18) {
    const struct {
        int w, h, unit;
    } cases[] = {
        {1320, 1300, 45},  // default window: width limits (992 / 22), height would give 49
        {1320, 2000, 45}, {2400, 1300, 49}, {1200, 1040, 36}, {800, 600, 18}, {0, 0, 18},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::FieldUnit(c.w, c.h), c.unit) << c.w << "x" << c.h;
        EXPECT_EQ(app::Relayout(c.w, c.h, 100, {}).fieldUnit, c.unit);
    }
}

TEST(ShellLayout, ControlsFollowTheClientSize) {
    const app::ShellLayout a = app::Relayout(1320, 1300, 150, {});
    EXPECT_EQ(a.controls.at(app::kCloseButton), (Rect{605, 1250, 110, 34}));
    EXPECT_EQ(a.controls.at(app::kStatusLine), (Rect{16, 1226, 1288, 20}));
    EXPECT_EQ(a.controls.at(app::kVersionLabel), (Rect{16, 1258, 240, 20}));
    EXPECT_EQ(a.controls.at(app::kPotLine), (Rect{16, 116, 1288, 22}));
    EXPECT_EQ(a.controls.at(app::kPlayfieldId), (Rect{16, 178, 1288, 1044}));
    // The wallet line takes its text's width; the balance line follows it.
    EXPECT_EQ(a.controls.at(app::kWalletLine), (Rect{16, 92, 158, 22}));
    EXPECT_EQ(a.controls.at(app::kBalanceLine), (Rect{194, 92, 360, 22}));
    const app::ShellLayout b = app::Relayout(300, 300, 10, {});
    EXPECT_EQ(b.controls.at(app::kWalletLine), (Rect{16, 92, 80, 22}));
    EXPECT_EQ(b.controls.at(app::kBalanceLine), (Rect{116, 92, 360, 22}));
    EXPECT_EQ(b.controls.at(app::kPlayfieldId), (Rect{16, 178, 400, 200}));
    EXPECT_EQ(b.controls.at(app::kConnectButton), a.controls.at(app::kConnectButton));
}

TEST(ShellLayout, ARunKeepsItsWholeFieldInASmallerWindow) {
    const RunField run{true, 45, 45};
    const Rect field = app::Relayout(1000, 900, 100, run).controls.at(app::kPlayfieldId);
    EXPECT_EQ(field.w, 45 * 22 + 290);
    EXPECT_EQ(field.h, 45 * 20 + 66);
    // Idle, or a run whose unit is unknown, takes the window's size.
    EXPECT_EQ(app::Relayout(1000, 900, 100, {false, 45, 45}).controls.at(app::kPlayfieldId).w, 968);
    EXPECT_EQ(app::Relayout(1000, 900, 100, {true, 0, 45}).controls.at(app::kPlayfieldId).w, 968);
}

TEST(ShellLayout, MinimumSizeShowsTheRunsFieldAndIs1200By1040Before) {
    EXPECT_EQ(app::MinimumClientSize({}), (app::Size{1200, 1040}));
    EXPECT_EQ(app::MinimumClientSize({true, 18, 18}), (app::Size{1200, 1040}));
    EXPECT_EQ(app::MinimumClientSize({true, 45, 45}), (app::Size{45 * 22 + 322, 45 * 20 + 322}));
    EXPECT_EQ(app::MinimumClientSize({false, 45, 45}), (app::Size{1200, 1040}));
}

// The laptop screens (less a 1 + 1 by 20 + 5 frame): the 1200 x 1040
// window counts its frame and stops at the screen, and the largest unit a
// run takes there keeps its whole field on it.
TEST(ShellLayout, OnASmallScreenTheMinimumAndTheFieldStopAtTheScreen) {
    const app::FrameRoom frame{2, 25};
    EXPECT_EQ(app::MinimumClientSize({}, frame), (app::Size{1198, 1015}));
    const struct {
        app::Size most;
        app::Size minimum;
    } cases[] = {
        {{1364, 743}, {1198, 743}},
        {{1534, 839}, {1198, 839}},
        {{1918, 1055}, {1198, 1015}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::MinimumClientSize({}, frame, c.most), c.minimum) << c.most.w;
        const int unit = app::LargestFieldUnit(c.most);
        EXPECT_LE(unit * 20 + 322, c.most.h) << c.most.w << ": the field, panel and HUD down";
        EXPECT_LE(unit * 22 + 322, c.most.w) << c.most.w << ": and across";
    }
    EXPECT_EQ(app::LargestFieldUnit({500, 400}), 18) << "never below the smallest unit";
}

TEST(ShellLayout, AWindowIsFittedInsideTheWorkArea) {
    const Rect work{0, 0, 1366, 768};
    const struct {
        Rect frame;
        Rect expected;
    } cases[] = {
        {{0, 0, 1322, 1325}, {0, 0, 1322, 768}},       // the default size: as tall as the screen
        {{300, 200, 800, 600}, {300, 168, 800, 600}},  // sticks out below: moved up
        {{-50, 10, 600, 400}, {0, 10, 600, 400}},      // off the left edge
        {{100, 100, 600, 400}, {100, 100, 600, 400}},  // inside already
    };
    for (const auto& c : cases) EXPECT_EQ(app::FitInside(c.frame, work), c.expected);
}

TEST(ShellLayout, SecondaryWindowsGoBesideTheMainWindowInsideTheWorkArea) {
    const Rect work{0, 0, 1920, 1080};
    const struct {
        Rect main;
        Rect expected;
    } cases[] = {
        {{100, 50, 1000, 900}, {1108, 50, 540, 878}},  // room on the right
        {{1200, 50, 600, 900}, {652, 50, 540, 878}},   // no room: on the left
        {{300, 400, 600, 900}, {908, 202, 540, 878}},  // would cross the bottom: moved up
        {{0, 0, 1900, 900}, {0, 0, 540, 878}},         // no room either side: the work area's corner
    };
    for (const auto& c : cases) EXPECT_EQ(app::PositionBeside(c.main, {540, 878}, work), c.expected);
}

}  // namespace
