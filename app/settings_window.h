// The Settings window: music and sound switches with their volumes, acting
// at once and saved with every change, and the maker's site.
#pragma once

#include <QWidget>

namespace app {

class MainWindow;

// Control ids of the Settings window.
enum SettingsControl : int {
    kSettingsMusicButton = 1301,
    kSettingsSoundButton = 1302,
    kSettingsMusicSlider = 1303,
    kSettingsSoundSlider = 1304,
    kSettingsSiteLabel = 1308,
    kSettingsFooter = 1309,
};

// A new Settings window (not shown yet); the main window keeps it and brings it forward.
QWidget* MakeSettingsWindow(MainWindow& w);

}  // namespace app
