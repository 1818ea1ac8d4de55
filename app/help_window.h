// The Help window: the keys, how a run goes and how the weekly pot works.
#pragma once

#include <QWidget>

namespace app {

class MainWindow;

// A new Help window (not shown yet); the main window keeps it and brings it forward.
QWidget* MakeHelpWindow(MainWindow& w);

}  // namespace app
