// The end-to-end test's camera: a picture of the X screen or of one window,
// saved as PNG for the record of each step, the colour of one pixel of a
// saved picture for the test's checks, how many of its pixels have one
// colour, and a one-colour picture to serve as an avatar.
//
//   e2e-shot save FILE [WINDOW_ID]   the screen, or the window (decimal or 0x id)
//   e2e-shot pixel FILE X Y          prints the pixel's colour as #rrggbb
//   e2e-shot count FILE '#rrggbb'    prints how many pixels have that colour
//   e2e-shot solid FILE '#rrggbb'    writes a 64 x 64 picture of that colour
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Usage() {
    std::fputs("usage: e2e-shot save FILE [WINDOW_ID] | pixel FILE X Y | count FILE '#rrggbb' | solid FILE '#rrggbb'\n",
               stderr);
    return 2;
}

int Save(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fputs("e2e-shot: no screen\n", stderr);
        return 1;
    }
    const WId window = argc == 4 ? static_cast<WId>(std::strtoull(argv[3], nullptr, 0)) : 0;
    const QPixmap picture = screen->grabWindow(window);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "e2e-shot: cannot save %s\n", argv[2]);
        return 1;
    }
    return 0;
}

int Pixel(char** argv) {
    const QImage image(QString::fromLocal8Bit(argv[2]));
    const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
    if (image.isNull() || !image.valid(x, y)) {
        std::fprintf(stderr, "e2e-shot: no pixel (%d, %d) in %s\n", x, y, argv[2]);
        return 1;
    }
    const QColor c = image.pixelColor(x, y);
    std::printf("#%02x%02x%02x\n", c.red(), c.green(), c.blue());
    return 0;
}

int Count(char** argv) {
    const QImage image(QString::fromLocal8Bit(argv[2]));
    const QColor colour = QColor::fromString(QString::fromLocal8Bit(argv[3]));
    if (image.isNull() || !colour.isValid()) return Usage();
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).rgb() == colour.rgb();
    std::printf("%ld\n", n);
    return 0;
}

int Solid(char** argv) {
    const QColor colour = QColor::fromString(QString::fromLocal8Bit(argv[3]));
    if (!colour.isValid()) return Usage();
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && argc <= 4 && !std::strcmp(argv[1], "save")) return Save(argc, argv);
    if (argc == 5 && !std::strcmp(argv[1], "pixel")) return Pixel(argv);
    if (argc == 4 && !std::strcmp(argv[1], "count")) return Count(argv);
    if (argc == 4 && !std::strcmp(argv[1], "solid")) return Solid(argv);
    return Usage();
}
