// A static text that reports a left click released over it (the version
// label, the maker's site label in Settings).
#pragma once

#include <QLabel>
#include <QMouseEvent>
#include <functional>

namespace app {

class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick) onClick();
    }
};

}  // namespace app
