#include "app/secondary_window.h"

#include <QKeyEvent>
#include <QPainter>

#include "app/main_window.h"
#include "app/texts.h"
#include "app/window_art.h"

namespace app {

SecondaryWindow::SecondaryWindow(MainWindow& owner, const char* className, const char* title, QSize client,
                                 std::function<void(QPainter&)> paint)
    : QWidget(&owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      owner_(owner),
      paint_(std::move(paint)) {
    setObjectName(className);
    setWindowTitle(QString::fromUtf8(title));
    setWindowIcon(owner.windowIcon());
    setFixedSize(client);
    setAttribute(Qt::WA_DeleteOnClose);
    // The paint function covers every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, art::kWindowBack);
    setPalette(palette);
}

PanelButton* SecondaryWindow::AddButton(int id, const QString& text, const QRect& place,
                                        std::function<void()> onClick) {
    auto* button = new PanelButton(id, text, owner_.Context().fonts->buttons, this, false);
    button->setGeometry(place);
    if (onClick) button->setOnClick([onClick = std::move(onClick)](int) { onClick(); });
    return button;
}

PanelButton* SecondaryWindow::AddCloseButton(int id, const QRect& place) {
    return AddButton(id, QString::fromUtf8(text::kClose), place, [this] { close(); });
}

void SecondaryWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_(p);
}

void SecondaryWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace app
