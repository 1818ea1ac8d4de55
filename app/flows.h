// The three panel actions that reach the wallet: Connect, Play and Record
// score. Each checks its conditions in a fixed order and shows the first
// that fails on the status line; otherwise it enters the working state and
// starts one worker, whose reply the main window handles.
#pragma once

namespace app {

class MainWindow;

void ConnectClicked(MainWindow& w);
void PlayClicked(MainWindow& w);
void RecordClicked(MainWindow& w);

// Shows `text` on the status line and paints it at once, before the UI
// thread blocks on the network.
void ShowStatusNow(MainWindow& w, const char* text);

}  // namespace app
