// The frame of the game's smaller windows (Help, Settings, Weekly top scores,
// Report): a fixed-size window owned by the main window, with the game's
// icon, closed by its Close button, Escape or the title bar's close button,
// and destroyed on closing so that the main window's handle of it clears by
// itself. What it shows is drawn on a content area of a fixed size; where
// the screen is too small for it, or the content is longer than the window,
// the content scrolls, while a footer (when there is one) stays in sight.
#pragma once

#include <QScrollArea>
#include <QSize>
#include <QWidget>
#include <functional>

#include "app/panel_button.h"

namespace app {

class MainWindow;

class SecondaryWindow : public QWidget {
public:
    struct Shape {
        QSize client;           // the window's size inside its frame, when the screen has room
        int contentHeight = 0;  // the drawn content's height; 0: the client less the footer
        int footerHeight = 0;   // a band at the bottom that never scrolls
    };

    // `className` names the window's kind (its object name).
    SecondaryWindow(MainWindow& owner, const char* className, const char* title, Shape shape,
                    std::function<void(QPainter&)> paint);

    // The client size for a window whose size is given with its frame, the
    // frame taken to be like the main window's.
    static QSize ClientFor(const MainWindow& owner, QSize withFrame);

    // Where the window's controls go: the drawn, scrolling content and the footer.
    QWidget* Content() const { return content_; }
    QWidget* Footer() const { return footer_; }

    // A drawn button at `place` in `parent` (the content unless given); `onClick`
    // runs after the click, from the event loop.
    PanelButton* AddButton(int id, const QString& text, const QRect& place, std::function<void()> onClick,
                           QWidget* parent = nullptr);
    // The drawn Close button.
    PanelButton* AddCloseButton(int id, const QRect& place, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    MainWindow& owner_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* footer_ = nullptr;
};

}  // namespace app
