// The frame of the game's smaller windows (Help, Settings, Weekly top scores,
// Report): a fixed-size window owned by the main window, with the game's
// icon, drawn by a function of its own, closed by its Close button, Escape or
// the title bar's close button, and destroyed on closing so that the main
// window's handle of it clears by itself.
#pragma once

#include <QSize>
#include <QWidget>
#include <functional>

#include "app/panel_button.h"

namespace app {

class MainWindow;

class SecondaryWindow : public QWidget {
public:
    // `className` names the window's kind (its object name); `client` is the
    // size of the area inside the frame.
    SecondaryWindow(MainWindow& owner, const char* className, const char* title, QSize client,
                    std::function<void(QPainter&)> paint);

    // A drawn button at `place`; `onClick` runs after the click, from the event loop.
    PanelButton* AddButton(int id, const QString& text, const QRect& place, std::function<void()> onClick);
    // The drawn Close button.
    PanelButton* AddCloseButton(int id, const QRect& place);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    MainWindow& owner_;
    std::function<void(QPainter&)> paint_;
};

}  // namespace app
