// Draws the game's pixel art: the emblem (102), the dragon (103), one raider
// per coin in the coin's colour (110..122 by the coin table), the three
// stations (123..125) and the menu icons of the game and of Satchel. The
// PNGs it writes are committed; the sprites are compiled into the game and
// the icons installed with it. Run it again only to change the art:
//   wyrm_image_generator <assets folder>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/tables.h"

namespace {

// The sizes of the menu icons; the installed theme folders follow them.
constexpr int kIconSizes[] = {48, 96, 192};

// A row-by-row picture: one character per pixel, '.' transparent.
struct Palette {
    char key;
    QColor colour;
};

QImage FromRows(const std::vector<std::string>& rows, const std::vector<Palette>& palette) {
    const int w = static_cast<int>(rows.front().size());
    QImage image(w, static_cast<int>(rows.size()), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < w; ++x)
            for (const Palette& p : palette)
                if (rows[y][x] == p.key) image.setPixelColor(x, y, p.colour);
    return image;
}

// The left half of a symmetric picture, mirrored into a whole one.
std::vector<std::string> Mirrored(const std::vector<std::string>& halves) {
    std::vector<std::string> rows;
    for (const std::string& half : halves) rows.push_back(half + std::string(half.rbegin(), half.rend()));
    return rows;
}

QColor Shade(QColor c, int percent) {
    return QColor(c.red() * percent / 100, c.green() * percent / 100, c.blue() * percent / 100);
}
QColor Tint(QColor c, int percent) {
    auto up = [percent](int v) { return v + (255 - v) * percent / 100; };
    return QColor(up(c.red()), up(c.green()), up(c.blue()));
}

// The dragon seen from above, head up, wings spread: the player's sprite.
QImage Dragon() {
    const std::vector<std::string> half = {
        "..............KK", ".............KOG", ".............KGG", "............KGGG", "............KEGG",
        "..........KKKGGG", ".........K..KGGG", ".............KGG", "..K..........KGG", "..KK........KGGG",
        "..KWK......KGGGY", "..KWWK....KGGGGY", "..KWWWK..KGGGGYY", "..KWWWWKKGGGGGYY", "..KWWWWWGGGGGGYY",
        "..KWWWWWWGGGGGYY", "..KWWWWWKGGGGGYY", "..KWWWWK.KGGGGYY", "..KWWWK...KGGGGY", "..KWWK.....KGGGY",
        "..KWK.......KGGG", "..KK........KGGG", "..K..........KGG", ".............KGG", "..............KG",
        "..............KG", "..............KG", "..............KG", "...............K", "..............KO",
        ".............KOO", "..............KK",
    };
    return FromRows(Mirrored(half), {{'K', QColor(12, 40, 28)},
                                     {'G', QColor(36, 140, 72)},
                                     {'Y', QColor(232, 196, 72)},
                                     {'W', QColor(200, 90, 40)},
                                     {'E', QColor(255, 230, 90)},
                                     {'O', QColor(255, 120, 40)}});
}

// A badge: the dragon inside a double ring on the night sky of the header.
QImage Emblem() {
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const int dx = 2 * x + 1 - 48, dy = 2 * y + 1 - 48;
            const int d2 = dx * dx + dy * dy;  // in half pixels, squared
            if (d2 <= 46 * 46) image.setPixelColor(x, y, QColor(32, 168, 196));
            if (d2 <= 42 * 42) image.setPixelColor(x, y, QColor(255, 120, 40));
            if (d2 <= 38 * 38) image.setPixelColor(x, y, QColor(6, 14, 28));
        }
    QPainter p(&image);
    p.drawImage(8, 8, Dragon());
    return image;
}

// A small deterministic generator, so the raiders come out the same on every run.
struct Lcg {
    uint32_t s;
    uint32_t Next() {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    bool Chance(int percent) { return static_cast<int>(Next() % 100) < percent; }
};

// A raider in a coin's colour: a symmetric invader with antennae, eyes and
// legs, its shape drawn from the coin's index, outlined in a darker shade.
QImage Raider(int coin, QColor colour) {
    constexpr int kHalf = 8, kSize = 16;
    Lcg rng{0x5EED0000u + static_cast<uint32_t>(coin) * 7919u};
    std::vector<std::string> half(kSize, std::string(kHalf, '.'));
    for (int y = 2; y < 14; ++y)
        for (int x = 1; x < kHalf; ++x) {
            // A solid body in the middle rows, thin antennae above, legs below.
            int percent = y >= 5 && y <= 9 ? 72 : (y < 5 ? 22 : 30);
            if (x >= 5) percent += 22;
            if (x <= 2) percent -= 30;
            if (rng.Chance(percent)) half[y][x] = '#';
        }
    for (int y = 5; y <= 9; ++y) half[y][kHalf - 1] = '#';  // a whole spine
    half[6][kHalf - 3] = 'E';                               // the eyes
    half[7][kHalf - 3] = 'E';
    for (int y = 5; y <= 8; ++y) half[y][kHalf - 4] = half[y][kHalf - 4] == 'E' ? 'E' : '#';
    half[5][kHalf - 2] = 'H';  // a glint on the brow
    std::vector<std::string> rows = Mirrored(half);
    // Outline every empty pixel that touches the body.
    std::vector<std::string> outlined = rows;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (rows[y][x] != '.') continue;
            for (int k = 0; k < 4; ++k) {
                const int nx = x + (k == 0) - (k == 1), ny = y + (k == 2) - (k == 3);
                if (nx >= 0 && ny >= 0 && nx < kSize && ny < kSize && rows[ny][nx] != '.' && rows[ny][nx] != 'K')
                    outlined[y][x] = 'K';
            }
        }
    return FromRows(outlined,
                    {{'#', colour}, {'K', Shade(colour, 45)}, {'H', Tint(colour, 60)}, {'E', QColor(250, 250, 240)}});
}

void Fill(QPainter& p, int x, int y, int w, int h, QColor c) { p.fillRect(x, y, w, h, c); }

// Kind 1: a fast satellite, body between two solar wings.
QImage SwiftSat() {
    QImage image(84, 36, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QColor frame(24, 40, 64), panel(40, 96, 176), cell(96, 160, 232), hull(176, 188, 204), dark(80, 92, 112);
    for (int side = 0; side < 2; ++side) {
        const int x0 = side == 0 ? 2 : 56;
        Fill(p, x0, 8, 26, 20, frame);
        Fill(p, x0 + 1, 9, 24, 18, panel);
        for (int gx = x0 + 1; gx < x0 + 25; gx += 6)
            for (int gy = 9; gy < 27; gy += 6) Fill(p, gx + 1, gy + 1, 4, 4, cell);
    }
    Fill(p, 28, 16, 28, 4, frame);  // the wing strut
    Fill(p, 32, 6, 20, 24, dark);
    Fill(p, 33, 7, 18, 22, hull);
    Fill(p, 36, 10, 12, 6, QColor(255, 120, 40));  // the lens
    Fill(p, 38, 12, 8, 2, QColor(255, 230, 90));
    Fill(p, 41, 0, 2, 6, dark);  // the antenna
    Fill(p, 39, 0, 6, 2, hull);
    Fill(p, 36, 30, 12, 4, dark);  // the thruster
    Fill(p, 38, 34, 8, 2, QColor(255, 160, 80));
    return image;
}

// Kind 2: a bank in orbit, columns under a pediment.
QImage SpaceBank() {
    QImage image(110, 50, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QColor stone(220, 208, 176), shadow(150, 132, 96), gold(232, 196, 72), dark(60, 48, 32);
    for (int row = 0; row < 12; ++row) Fill(p, 55 - 4 * row - 4, row, 8 * row + 8, 1, row == 0 ? gold : stone);
    Fill(p, 51, 4, 8, 6, gold);  // the coin in the pediment
    Fill(p, 53, 5, 4, 4, dark);
    Fill(p, 6, 12, 98, 4, shadow);
    Fill(p, 4, 16, 102, 2, gold);
    for (int c = 0; c < 6; ++c) {
        const int x = 10 + c * 17;
        Fill(p, x, 18, 8, 22, stone);
        Fill(p, x + 6, 18, 2, 22, shadow);
        Fill(p, x - 1, 18, 10, 2, shadow);
    }
    Fill(p, 48, 26, 14, 14, dark);  // the vault door
    Fill(p, 53, 31, 4, 4, gold);
    Fill(p, 2, 40, 106, 4, stone);
    Fill(p, 0, 44, 110, 4, shadow);
    Fill(p, 14, 48, 6, 2, QColor(255, 120, 40));  // engines under the floor
    Fill(p, 90, 48, 6, 2, QColor(255, 120, 40));
    return image;
}

// Kind 3: the big station, a ring of decks with domes and lights.
QImage BisStation() {
    QImage image(124, 59, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QColor hull(132, 148, 172), deck(92, 104, 128), dark(36, 44, 60), glass(96, 196, 220), red(220, 64, 48);
    Fill(p, 46, 2, 32, 10, deck);  // the upper dome
    Fill(p, 50, 0, 24, 2, hull);
    Fill(p, 52, 4, 20, 6, glass);
    for (int row = 0; row < 8; ++row) Fill(p, 26 - 3 * row, 12 + row, 72 + 6 * row, 1, hull);
    Fill(p, 2, 20, 120, 18, hull);
    Fill(p, 2, 24, 120, 2, dark);
    for (int x = 6; x < 118; x += 8) Fill(p, x, 28, 4, 4, glass);  // the windows
    Fill(p, 2, 34, 120, 2, dark);
    for (int row = 0; row < 8; ++row) Fill(p, 5 + 3 * row, 38 + row, 114 - 6 * row, 1, deck);
    Fill(p, 50, 46, 24, 8, dark);  // the docking port
    Fill(p, 56, 54, 12, 5, QColor(255, 160, 80));
    for (int x : {0, 60, 120}) Fill(p, x, 22, 4, 4, red);
    return image;
}

// Satchel's icon: a leather satchel, flap buckled, a coin peeking out.
QImage SatchelIcon() {
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QColor line(44, 24, 10), leather(150, 88, 44), flap(186, 120, 64), shadow(110, 60, 26);
    const QColor gold(232, 196, 72), goldDark(170, 126, 36), shine(255, 240, 160);
    // The handle, arching over the bag.
    Fill(p, 15, 3, 18, 3, line);
    Fill(p, 16, 4, 16, 1, flap);
    Fill(p, 12, 5, 4, 11, line);
    Fill(p, 32, 5, 4, 11, line);
    Fill(p, 13, 6, 2, 10, flap);
    Fill(p, 33, 6, 2, 10, flap);
    // The coin behind the flap: a disc with a rim and a glint.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x + 1 - 16, dy = 2 * y + 1 - 16, d2 = dx * dx + dy * dy;
            if (d2 <= 15 * 15) image.setPixelColor(22 + x, 6 + y, goldDark);
            if (d2 <= 11 * 11) image.setPixelColor(22 + x, 6 + y, gold);
        }
    Fill(p, 27, 9, 3, 2, shine);
    // The bag: a body with rounded lower corners and a shadowed bottom.
    Fill(p, 4, 15, 40, 30, line);
    Fill(p, 5, 16, 38, 28, leather);
    Fill(p, 5, 38, 38, 6, shadow);
    p.setCompositionMode(QPainter::CompositionMode_Source);  // clears the corner pixels
    for (int x : {4, 43}) Fill(p, x, 44, 1, 1, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The flap over the top, stitched along its edge.
    Fill(p, 4, 15, 40, 15, line);
    Fill(p, 5, 16, 38, 13, flap);
    Fill(p, 5, 28, 38, 1, shadow);
    for (int x = 7; x < 41; x += 3) Fill(p, x, 18, 2, 1, leather);
    // The strap and its buckle.
    Fill(p, 21, 22, 6, 17, line);
    Fill(p, 22, 23, 4, 15, shadow);
    Fill(p, 18, 26, 12, 9, line);
    Fill(p, 19, 27, 10, 7, gold);
    Fill(p, 21, 29, 6, 3, shadow);
    Fill(p, 23, 28, 2, 5, goldDark);
    return image;
}

bool Save(const QImage& image, const std::string& path) {
    if (image.save(QString::fromStdString(path), "PNG")) return true;
    std::fprintf(stderr, "wyrm_image_generator: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wyrm_image_generator <assets folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string folder = argv[1];
    const std::string img = folder + "/img/";
    bool ok = Save(Emblem(), img + "102.png") && Save(Dragon(), img + "103.png");
    for (int coin = 0; coin < game::kCoinCount; ++coin) {
        const game::CoinInfo& info = game::kCoinTable[coin];
        const QColor colour(info.colour.r, info.colour.g, info.colour.b);
        ok = Save(Raider(coin, colour), img + std::to_string(info.imageId) + ".png") && ok;
    }
    ok = Save(SwiftSat(), img + "123.png") && ok;
    ok = Save(SpaceBank(), img + "124.png") && ok;
    ok = Save(BisStation(), img + "125.png") && ok;
    // The menu icons, drawn at 48 pixels and enlarged by whole factors, so
    // every pixel stays square: icons/<size>/<program>.png.
    for (const auto& [program, icon] : {std::pair{"wyrmstrike", Emblem()}, std::pair{"satchel", SatchelIcon()}})
        for (int size : kIconSizes) {
            const std::string dir = folder + "/icons/" + std::to_string(size);
            ok = QDir().mkpath(QString::fromStdString(dir)) &&
                 Save(icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation),
                      dir + "/" + program + ".png") &&
                 ok;
        }
    return ok ? 0 : 1;
}
