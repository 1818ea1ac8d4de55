// The drawn buttons of the game's windows: a rounded gradient that warms
// under the mouse, a click only when the press and the release both land on
// the button, a gear for Settings and the flashing Record score.
#pragma once

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

namespace app {

// Everything one button's picture depends on.
struct PanelButtonLook {
    QRect rect;
    QString text;
    QFont font;
    bool hot = false;      // under the mouse
    bool pressed = false;  // held down
    bool disabled = false;
    bool gear = false;        // draws the Settings gear instead of text
    bool flashing = false;    // in the bright half of a flash
    bool headerBand = false;  // sits on the main window's header band
};

void DrawPanelButton(QPainter& p, const PanelButtonLook& look);

class PanelButton : public QWidget {
public:
    // The name of the property that marks the button under the mouse.
    static constexpr const char* kHoverProperty = "panelHover";

    PanelButton(int id, const QString& text, const QFont& font, QWidget* parent, bool inMainWindow);

    int id() const { return id_; }
    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setGear(bool gear) { gear_ = gear; }
    // Asked at every paint whether the button is in the bright half of a flash.
    void setFlashing(std::function<bool()> flashing) { flashing_ = std::move(flashing); }
    // Called with the id after a click, from the event loop (like a posted command).
    void setOnClick(std::function<void(int id)> onClick) { onClick_ = std::move(onClick); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;

private:
    friend class PointerWatch;
    void SetHover(bool hover);

    int id_;
    QString text_;
    QFont font_;
    bool inMainWindow_;
    bool gear_ = false;
    bool pressed_ = false;
    std::function<bool()> flashing_;
    std::function<void(int)> onClick_;
};

}  // namespace app
