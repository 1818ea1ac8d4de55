/*
 * Paints one frame of a run, playing or watched, with QPainter. PaintPlayfield builds a View from
 * the driver: the state, a FieldGeometry from MeasureField, and the field's window rectangle at
 * (kFieldLeft, kFieldTop). It then calls the draw functions in a fixed order, so later layers
 * cover earlier ones, ending with the HUD to the right of the field and an overlay on top. A
 * missing sprite image is replaced by a plain shape. Outlined overlay lines are rendered once into
 * the caller's OverlayCache and reused on later frames.
 */
#include "renderer.h"

#include <QFontMetrics>
#include <QPoint>
#include <QPolygon>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>

#include "game/geometry.h"
#include "game/simulation.h"
#include "game/tables.h"

namespace game {
namespace {

// The field sits inside a frame this far from the window's corner.
constexpr int kFieldLeft = 18;
constexpr int kFieldTop = 14;

// Paired index by index with kFrameInsets: layer i fills the field grown by inset i, outermost
// first, so each smaller rectangle paints over the last and leaves a ring of its colour. The final
// layer, at inset 0, fills the field itself and is the background everything else is drawn on.
constexpr QColor kFrameLayers[] = {
    {2, 8, 16},     {8, 28, 48},  {140, 228, 240}, {32, 168, 196}, {72, 196, 220},
    {32, 168, 196}, {16, 64, 96}, {2, 8, 16},      {2, 6, 16},
};
constexpr int kFrameInsets[] = {10, 9, 8, 7, 5, 3, 2, 1, 0};
constexpr QColor kBevelLight{200, 244, 255};
constexpr QColor kBevelDark{8, 28, 48};
constexpr QColor kStar{180, 210, 240};
constexpr QColor kWarmStar{255, 160, 80};
constexpr QColor kStationFallback{80, 140, 180};
constexpr QColor kDragonBody{36, 140, 72};
constexpr QColor kDragonHead{255, 120, 40};
constexpr QColor kBaseOdd{48, 168, 152};
constexpr QColor kBaseEven{32, 128, 120};
constexpr QColor kRepairOdd{120, 220, 200};
constexpr QColor kRepairEven{80, 188, 176};
constexpr QColor kPlayerShot{255, 140, 40};
constexpr QColor kPlayerShotCore{255, 230, 90};
constexpr QColor kStationShot{160, 200, 230};
constexpr QColor kLaser{80, 220, 255};
constexpr QColor kLaserCore{230, 250, 255};
constexpr QColor kCapsule{40, 200, 220};
constexpr QColor kSparkRed{255, 90, 30};
constexpr QColor kSparkGold{255, 200, 70};
constexpr QColor kOrange{255, 120, 40};
constexpr QColor kPaleText{220, 236, 248};
constexpr QColor kMutedText{88, 128, 168};
constexpr QColor kHullBack{24, 36, 56};
constexpr QColor kHullFill{220, 64, 48};
constexpr QColor kGameOverPanel{10, 18, 36};
constexpr QColor kGameOverBorder{220, 40, 48};
constexpr QColor kOutline{20, 0, 0};
constexpr QColor kGameOverBright{255, 36, 36};
constexpr QColor kGameOverDim{176, 8, 8};
constexpr QColor kScoreText{230, 244, 255};
constexpr QColor kClickBright{255, 180, 80};
constexpr QColor kMatches{80, 220, 120};

// Star positions come from stepping a counter by kStarStep from kStarSeed, so the same field size
// always gives the same stars.
constexpr int kStarCount = 48;
constexpr uint32_t kStarSeed = 0x4B142A65u;
constexpr uint32_t kStarStep = 0xC3B16377u;

// A rectangle given by its edges, right and bottom excluded.
QRect Edges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

// What the frame shows of the run: its own field once it has one.
struct View {
    const RunDriver& d;
    const RunState& s;
    // True before a run starts: the field is then measured from the field unit passed in, and the
    // dragon sits at the centre.
    bool idle;
    uint32_t cols, rows;
    FieldGeometry g;
    QRect field;
    int kind;  // 0 raiders, 1..3 station kind
};

// The unit is raised to at least 1 so the field is never measured on zero. The state's cols and
// rows are used only outside Idle and when nonzero. With fieldUnit 32 and no run, cols = rows =
// 32, so W = 704 and H = 640, and the field is the 704 x 640 rectangle at (18, 14).
View MakeView(const RunDriver& d, int32_t fieldUnit) {
    const bool idle = d.phase == RunPhase::Idle;
    const uint32_t unit = static_cast<uint32_t>(std::max(fieldUnit, 1));
    const uint32_t cols = !idle && d.state.cols > 0 ? d.state.cols : unit;
    const uint32_t rows = !idle && d.state.rows > 0 ? d.state.rows : unit;
    const FieldGeometry g = MeasureField(cols, rows);
    return {d,
            d.state,
            idle,
            cols,
            rows,
            g,
            QRect(kFieldLeft, kFieldTop, static_cast<int>(g.W), static_cast<int>(g.H)),
            WaveKind(d.state)};
}

// Folds "no image" into one null pointer, so callers test once and draw the fallback shape.
const QImage* Image(const QImage& image) { return image.isNull() ? nullptr : &image; }

// Kinds 1..3 map to stations[0..2]; any other kind, including 0 for raiders, gives no image.
const QImage* StationImage(const Sprites& sprites, int kind) {
    return kind >= 1 && kind <= 3 ? Image(sprites.stations[kind - 1]) : nullptr;
}

// Clamps the coin to the last table entry, so indexing sprites.raiders and kCoinTable stays in
// range.
size_t CoinIndex(const RunState& s) { return std::min<size_t>(s.coin, kCoinCount - 1); }

// A coin's raider in a cell, or a disc of its colour without the image.
void DrawRaider(QPainter& p, const Sprites& sprites, size_t coin, const QRect& cell) {
    if (const QImage* image = Image(sprites.raiders[coin])) {
        p.drawImage(cell, *image);
        return;
    }
    // The fallback disc fills the smaller side less a pixel: the 56 x 56 HUD cell gets radius 27.
    const int radius = std::min(cell.width(), cell.height()) / 2 - 1;
    const QPoint centre = cell.topLeft() + QPoint(cell.width() / 2, cell.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(ToColour(kCoinTable[coin].colour));
    p.drawEllipse(centre, radius, radius);
}

// Light top and left edges, dark right and bottom ones.
void DrawBevel(QPainter& p, const QRect& r) {
    // QRect's right() and bottom() are the last pixel inside r. The dark edges are drawn after the
    // light ones, so they win at the top-right and bottom-left corners.
    p.fillRect(r.left(), r.top(), r.width(), 1, kBevelLight);
    p.fillRect(r.left(), r.top(), 1, r.height(), kBevelLight);
    p.fillRect(r.left(), r.bottom(), r.width(), 1, kBevelDark);
    p.fillRect(r.right(), r.top(), 1, r.height(), kBevelDark);
}

void DrawFrame(QPainter& p, const View& v) {
    for (size_t i = 0; i < std::size(kFrameInsets); ++i) {
        const int k = kFrameInsets[i];
        p.fillRect(v.field.adjusted(-k, -k, k, k), kFrameLayers[i]);
    }
    // One bevel sits on the ring at inset 8 and one on the ring just outside the field.
    DrawBevel(p, v.field.adjusted(-8, -8, 8, 8));
    DrawBevel(p, v.field.adjusted(-1, -1, 1, 1));
}

// The stars depend on the field's size only, so they stand still all run.
void DrawStars(QPainter& p, const View& v) {
    std::array<QPoint, kStarCount> stars;
    std::array<QPoint, kStarCount> warm;
    size_t warmCount = 0;
    // Both sizes are at least 1 so the modulo below never divides by zero.
    const uint32_t w = static_cast<uint32_t>(std::max<int64_t>(v.g.W, 1));
    const uint32_t h = static_cast<uint32_t>(std::max<int64_t>(v.g.H, 1));
    uint32_t s = kStarSeed;
    for (int i = 0; i < kStarCount; ++i) {
        // x takes the counter's low part and y its bits above the tenth, both reduced into the
        // field and shifted to window coordinates. The uint32_t counter wraps on overflow.
        const int x = static_cast<int>(s % w) + kFieldLeft;
        const int y = static_cast<int>((s >> 10) % h) + kFieldTop;
        stars[i] = QPoint(x, y);
        // A star whose counter is a multiple of 8 gets a warm pixel beside it. warm has kStarCount
        // slots, so warmCount can never overrun it.
        if (s % 8 == 0) warm[warmCount++] = QPoint(x + 1, y);
        s += kStarStep;
    }
    p.setPen(kStar);
    p.drawPoints(stars.data(), kStarCount);
    p.setPen(kWarmStar);
    p.drawPoints(warm.data(), static_cast<int>(warmCount));
}

void DrawEnemies(QPainter& p, const View& v, const Sprites& sprites) {
    const RunState& s = v.s;
    // A station wave shows only the station while its hull lasts; once stationHp reaches 0 the
    // raider grid is drawn from `alive`. State positions are field-relative, hence the
    // kFieldLeft/kFieldTop shift.
    if (v.kind != 0 && s.stationHp > 0) {
        const QRect box(static_cast<int>(s.stationX) + kFieldLeft, static_cast<int>(s.stationY) + kFieldTop,
                        static_cast<int>(s.stationW), static_cast<int>(s.stationH));
        if (const QImage* image = StationImage(sprites, v.kind))
            p.drawImage(box, *image);
        else
            p.fillRect(box, kStationFallback);
        return;
    }
    // Every raider of the wave is drawn with the same coin, each in an Rw x Rh cell placed by
    // RaiderLeft/RaiderTop.
    const size_t coin = CoinIndex(s);
    for (int r = 0; r < kRaiderRows; ++r)
        for (int c = 0; c < kRaiderCols; ++c) {
            if (!s.alive[r][c]) continue;
            const QRect cell(static_cast<int>(RaiderLeft(s, v.g, c)) + kFieldLeft,
                             static_cast<int>(RaiderTop(s, v.g, r)) + kFieldTop, static_cast<int>(v.g.Rw),
                             static_cast<int>(v.g.Rh));
            DrawRaider(p, sprites, coin, cell);
        }
}

int DragonCentreX(const View& v) {
    // Idle shows the dragon at the field's centre; otherwise dragonX is shifted into window
    // coordinates.
    return v.idle ? static_cast<int>(v.g.W / 2) + kFieldLeft : static_cast<int>(v.s.dragonX) + kFieldLeft;
}

void DrawDragon(QPainter& p, const View& v, const Sprites& sprites) {
    if (v.s.dying) return;
    // The dragon measures max(3 units, 70) each way: 96 x 96 for unit 32. With H = 640 its top is
    // 554 and its bottom 650, four pixels above the field's bottom edge at 654.
    const int dw = static_cast<int>(std::max<int64_t>(3 * v.cols, 70));
    const int dh = static_cast<int>(std::max<int64_t>(3 * v.rows, 70));
    const int left = DragonCentreX(v) - dw / 2;
    const int top = static_cast<int>(v.g.H) - dh + 10;
    if (const QImage* image = Image(sprites.dragon)) {
        p.drawImage(QRect(left, top, dw, dh), *image);
        return;
    }
    // Anti-aliasing is switched on only for the fallback ellipses and off again afterwards, so the
    // later fills stay pixel-sharp.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(kDragonBody);
    p.drawEllipse(QRect(left + dw / 4, top + dh / 2, dw / 2, dh / 3));
    p.setBrush(kDragonHead);
    p.drawEllipse(QRect(DragonCentreX(v) - kFieldLeft + 14, top, 8, dh / 3));
    p.setRenderHint(QPainter::Antialiasing, false);
}

void DrawBases(QPainter& p, const View& v) {
    // Each base is a kBaseRows x kBaseCols grid of c-pixel squares, drawn only where baseCells is
    // set. For unit 32: c = 6, top = 492 + 14, and base 0's left is about 89 + 18.
    const int c = static_cast<int>(v.g.C);
    const int top = static_cast<int>(v.g.baseTop) + kFieldTop;
    for (int k = 0; k < kBaseCount; ++k) {
        const bool repairing = v.s.repairing && v.s.repairBase == k;
        const QColor odd = repairing ? kRepairOdd : kBaseOdd;
        // Cells alternate between two shades by (row + col) parity; the base under repair uses the
        // lighter pair.
        const QColor even = repairing ? kRepairEven : kBaseEven;
        const int left = static_cast<int>(v.g.baseLeft[k]) + kFieldLeft;
        for (int row = 0; row < kBaseRows; ++row)
            for (int col = 0; col < kBaseCols; ++col)
                if (v.s.baseCells[k][row][col])
                    p.fillRect(left + col * c, top + row * c, c, c, (row + col) % 2 ? odd : even);
    }
}

void DrawShots(QPainter& p, const View& v) {
    // Raider shots take the coin's colour, station shots one fixed colour.
    const QColor enemy = v.kind == 0 ? ToColour(kCoinTable[CoinIndex(v.s)].colour) : kStationShot;
    for (int i = 0; i < kShotSlots; ++i) {
        const Shot shot = ShotAt(v.s.shots, i);
        if (!shot.active) continue;
        const int x0 = static_cast<int>(shot.x), y0 = static_cast<int>(shot.y);
        if (shot.fromPlayer) {
            // A player shot is a 6 x 18 bar with a 4 x 10 core, 15 to 21 pixels right of its x. An
            // enemy shot is a 6 x 10 bar starting 11 pixels below its y.
            p.fillRect(Edges(x0 + 15, y0, x0 + 21, y0 + 18), kPlayerShot);
            p.fillRect(Edges(x0 + 16, y0 + 4, x0 + 20, y0 + 14), kPlayerShotCore);
        } else {
            p.fillRect(Edges(x0 + 15, y0 + 11, x0 + 21, y0 + 21), enemy);
        }
    }
}

void DrawLaser(QPainter& p, const View& v) {
    // The beam shows only while playing and until laserShownUntil. It runs from y 22 down to H -
    // band + 14: 558 for H 640 and band 96.
    if (v.d.phase != RunPhase::Playing || v.d.simTime >= v.s.laserShownUntil) return;
    const int lx = static_cast<int>(v.s.laserX);
    const int bottom = static_cast<int>(v.g.H - v.g.band) + 14;
    p.fillRect(Edges(lx + 13, 22, lx + 23, bottom), kLaser);
    p.fillRect(Edges(lx + 16, 22, lx + 20, bottom), kLaserCore);
}

void DrawCapsule(QPainter& p, const View& v) {
    if (!v.s.capsuleActive) return;
    const int cx = static_cast<int>(v.s.capsuleX) + kFieldLeft;
    const int cy = static_cast<int>(v.s.capsuleY) + kFieldTop;
    // A diamond 18 wide and 20 tall, centred on the capsule.
    const QPoint diamond[] = {{cx, cy - 10}, {cx + 9, cy}, {cx, cy + 10}, {cx - 9, cy}};
    p.setPen(Qt::NoPen);
    p.setBrush(kCapsule);
    p.drawPolygon(diamond, 4);
}

void DrawExplosion(QPainter& p, const View& v, const Sprites& sprites) {
    if (!v.s.dying || v.d.phase != RunPhase::Playing) return;
    // Progress runs from 0 to 1 over 2400 ms after diedAt. The min keeps the unsigned difference
    // from wrapping when diedAt lies ahead of simTime, giving 0 instead.
    const float progress = static_cast<float>(v.d.simTime - std::min(v.d.simTime, v.s.diedAt)) / 2400.0f;
    const int cx = DragonCentreX(v);
    const int cy = static_cast<int>(v.g.H - v.g.band / 2) + 10;
    // For the first 22 % (528 ms) the dragon shrinks linearly from full size, never below 8
    // pixels.
    if (progress < 0.22f) {
        if (const QImage* image = Image(sprites.dragon)) {
            const float scale = 1.0f - progress / 0.22f;
            const int w = std::max(static_cast<int>(std::max<int64_t>(3 * v.cols, 70) * scale), 8);
            const int h = std::max(static_cast<int>(std::max<int64_t>(3 * v.rows, 70) * scale), 8);
            p.drawImage(QRect(cx - w / 2, static_cast<int>(v.g.H) - h + 10, w, h), *image);
        }
    }
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 6; ++i) {
        // Ring i appears once 1.15 * progress passes 0.11 * i and vanishes when q reaches 1. Its
        // radius grows from 16 to 126. The red channel starts capped at 255 and falls toward 180,
        // while green and blue shift with i.
        const float q = 1.15f * progress - 0.11f * i;
        if (q <= 0 || q >= 1) continue;
        const int radius = static_cast<int>(110 * q + 16);
        const int red = std::min(180 + static_cast<int>(255 * (1 - q)) / 3, 255);
        p.setPen(QPen(QColor(red, 90 - 8 * i, 6 * i + 20), 3));
        p.drawEllipse(QPoint(cx, cy), radius, radius);
    }
    for (int j = 0; j < 18; ++j) {
        // The 18 sparks turn and drift outward as progress rises; y is scaled by 0.7, so they
        // spread on a flattened ellipse.
        const double angle = 0.35 * j + 6.2 * progress;
        const double distance = 7 * (j % 5) + 88 * progress;
        const int x = cx + static_cast<int>(std::cos(angle) * distance);
        const int y = cy + static_cast<int>(0.7 * std::sin(angle) * distance);
        const int half = j % 2 == 0 ? 5 : 3;
        p.fillRect(Edges(x - half, y - half, x + half, y + half), j % 3 == 0 ? kSparkRed : kSparkGold);
    }
}

// In place of the prices under the HUD, a watched run says it is a replay,
// at what speed, whose run it is and what its record claims.
void DrawReplayHud(QPainter& p, int left, int y, const ReplayMarks& replay, const UiFonts& fonts) {
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    p.setFont(fonts.hud);
    p.setPen(kOrange);
    p.drawText(left, y, 260, 28, kFlags,
               replay.paused ? QStringLiteral("REPLAY  paused") : QString::asprintf("REPLAY  %dx", replay.speed));
    p.setFont(fonts.labels);
    p.setPen(kPaleText);
    // The run's name is cut with an ellipsis to fit the 260-pixel column.
    p.drawText(left, y + 30, 260, 20, kFlags, QFontMetrics(fonts.labels).elidedText(replay.name, Qt::ElideRight, 260));
    p.drawText(left, y + 50, 260, 20, kFlags,
               QString::asprintf("Recorded  %lld", static_cast<long long>(replay.recorded)));
    p.setPen(kMutedText);
    p.drawText(left, y + 76, 260, 20, kFlags, QStringLiteral("P pause   1-4 speed"));
    p.drawText(left, y + 96, 260, 20, kFlags, QStringLiteral("End to the end   Esc stop"));
}

void DrawHud(QPainter& p, const View& v, const Sprites& sprites, const UiFonts& fonts, const ReplayMarks* replay) {
    const RunState& s = v.s;
    const int W = static_cast<int>(v.g.W);
    p.setPen(kOrange);
    p.setFont(fonts.title);
    p.drawText(Edges(W + 62, 26, W + 266, 62), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QStringLiteral("THIS WAVE"));

    // A station wave without its image still falls back to the raider disc of the current coin.
    const QImage* station = v.kind != 0 ? StationImage(sprites, v.kind) : nullptr;
    if (station)
        p.drawImage(QRect(W + 62, 62, 72, 48), *station);
    else
        DrawRaider(p, sprites, CoinIndex(s), QRect(W + 70, 66, 56, 56));

    p.setFont(fonts.hud);
    p.setPen(kPaleText);
    p.drawText(Edges(W + 136, 66, W + 266, 122), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QString::fromLatin1(WaveRow(s.wave).label));

    const QStringList lines = HudLines(v.d);
    int y = 142;
    for (int i = 0; i < lines.size(); ++i) {
        // Index 5 is the Hull line, which HudLines appends as the sixth line only when the station
        // is alive.
        if (i == 5) {
            // The hull line comes with its bar, and the text after it moves down.
            const int filled = static_cast<int>(static_cast<int64_t>(s.stationHp) * 160 / s.stationMaxHp);
            p.fillRect(W + 62, y + 22, 160, 10, kHullBack);
            if (filled >= 1) p.fillRect(W + 62, y + 22, filled, 10, kHullFill);
            p.drawText(W + 62, y, 220, 28, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lines[i]);
            y += 28 + 8;
            continue;
        }
        p.drawText(W + 62, y, 220, 28, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lines[i]);
        y += 28;
    }
    // 40 pixels under the top of the last line drawn.
    y += 40 - 28;
    // A watched run replaces the price lines with its replay block.
    if (replay) return DrawReplayHud(p, W + 62, y, *replay, fonts);
    p.setFont(fonts.labels);
    p.setPen(kMutedText);
    p.drawText(W + 62, y, 260, 20, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               QStringLiteral("Enter  2000 house + 3000 pot"));
    p.drawText(W + 62, y + 20, 260, 20, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               QStringLiteral("Record  1 sat + fee on the watch"));
}

// A line with a dark outline: the text at every offset of a 5 x 5 square
// first, then in its colour on top.
void DrawOutlined(QPainter& p, const QRect& band, const QString& text, const QColor& colour) {
    constexpr int kFlags = Qt::AlignCenter | Qt::TextSingleLine;
    p.setPen(kOutline);
    // That is 24 shifted copies, skipping the centre, which is drawn last in the real colour.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (dx || dy) p.drawText(band.translated(dx, dy), kFlags, text);
    p.setPen(colour);
    p.drawText(band, kFlags, text);
}

// The outlined line from the cache, drawn into it on first use.
void DrawCachedOutlined(QPainter& p, OverlayCache& cache, const QRect& band, const QFont& font, const QString& text,
                        const QColor& colour) {
    // The key is text, colour, font pixel size and band size, but not position: the same line at
    // another place reuses its image.
    auto it = std::find_if(cache.lines.begin(), cache.lines.end(), [&](const OverlayCache::Line& line) {
        return line.colour == colour.rgb() && line.pixelSize == font.pixelSize() && line.size == band.size() &&
               line.text == text;
    });
    if (it == cache.lines.end()) {
        // A score changes once a run; keep the cache from growing without end.
        if (cache.lines.size() >= 8) cache.lines.clear();
        OverlayCache::Line line{text, colour.rgb(), font.pixelSize(), band.size(),
                                QImage(band.size(), QImage::Format_ARGB32_Premultiplied)};
        line.image.fill(Qt::transparent);
        // The line is drawn at the image's own origin and the painter ended before the image moves
        // into the cache.
        QPainter lp(&line.image);
        lp.setFont(font);
        DrawOutlined(lp, QRect(QPoint(0, 0), band.size()), text, colour);
        lp.end();
        cache.lines.push_back(std::move(line));
        // Taken again after push_back, which may have moved the vector's storage.
        it = cache.lines.end() - 1;
    }
    p.drawImage(band.topLeft(), it->image);
}

// The panel a run's end is shown on, across the middle of the field, with a
// border of `border`; returns its box.
QRect DrawEndPanel(QPainter& p, const View& v, const QColor& border) {
    const int centreY = v.field.top() + v.field.height() / 2;
    // The panel spans the field less 24 pixels each side, from 130 above its centre to 150 below:
    // 280 high. The 2-pixel border is drawn inside it.
    const QRect panel = Edges(v.field.left() + 24, centreY - 130, v.field.left() + v.field.width() - 24, centreY + 150);
    p.fillRect(panel, kGameOverPanel);
    p.fillRect(panel.left(), panel.top(), panel.width(), 2, border);
    p.fillRect(panel.left(), panel.top() + panel.height() - 2, panel.width(), 2, border);
    p.fillRect(panel.left(), panel.top(), 2, panel.height(), border);
    p.fillRect(panel.left() + panel.width() - 2, panel.top(), 2, panel.height(), border);
    return panel;
}

void DrawGameOver(QPainter& p, const View& v, uint64_t tickMs, const UiFonts& fonts, OverlayCache& cache) {
    const QRect panel = DrawEndPanel(p, v, kGameOverBorder);

    // Flips every 220 ms. Each colour of a blinking line is its own cache entry, so the title and
    // click line swap between two cached images instead of being re-rendered. That makes five
    // entries, under the limit of eight.
    const bool odd = (tickMs / 220) % 2 == 1;
    auto band = [&](int from, int to) {
        // right() is the panel's last pixel and Edges excludes its right edge, hence the + 1.
        return Edges(panel.left(), panel.top() + from, panel.right() + 1, panel.top() + to);
    };
    DrawCachedOutlined(p, cache, band(12, 102), fonts.bigOverlay, QStringLiteral("GAME OVER"),
                       odd ? kGameOverBright : kGameOverDim);
    DrawCachedOutlined(p, cache, band(106, 162), fonts.mediumOverlay,
                       QString::asprintf("Score  %lld", static_cast<long long>(v.d.pendingScore)), kScoreText);
    DrawCachedOutlined(p, cache, band(170, 218), fonts.mediumOverlay, QStringLiteral("Click  Record score"),
                       odd ? kClickBright : kOrange);
}

// The end of a watched run: the score its record claims, the score its tape
// replays to, and whether they are the same, on the game-over panel's place.
void DrawReplayEnd(QPainter& p, const View& v, const ReplayMarks& replay, const UiFonts& fonts, OverlayCache& cache) {
    // The replayed score is whatever the state holds now. Its comparison with the recorded claim
    // colours both the verdict and the panel border.
    const int64_t replayed = v.s.score;
    const bool matches = replayed == replay.recorded;
    const QColor verdict = matches ? kMatches : kGameOverBright;
    const QRect panel = DrawEndPanel(p, v, verdict);
    auto band = [&](int from, int to) {
        return Edges(panel.left(), panel.top() + from, panel.right() + 1, panel.top() + to);
    };
    DrawCachedOutlined(p, cache, band(24, 84), fonts.mediumOverlay,
                       QString::asprintf("Recorded  %lld", static_cast<long long>(replay.recorded)), kScoreText);
    DrawCachedOutlined(p, cache, band(88, 148), fonts.mediumOverlay,
                       QString::asprintf("Replayed  %lld", static_cast<long long>(replayed)), kScoreText);
    DrawCachedOutlined(p, cache, band(176, 236), fonts.mediumOverlay,
                       matches ? QStringLiteral("matches") : QStringLiteral("does not match"), verdict);
    p.setFont(fonts.labels);
    p.setPen(kMutedText);
    p.drawText(band(244, 268), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Esc  back to the game"));
}

// Over a watched run: its own pause, and its end.
void DrawReplayOverlay(QPainter& p, const View& v, const ReplayMarks& replay, const UiFonts& fonts,
                       OverlayCache& cache) {
    // An ended replay shows its result even if also paused.
    if (replay.ended) return DrawReplayEnd(p, v, replay, fonts, cache);
    if (!replay.paused) return;
    p.setFont(fonts.title);
    p.setPen(kOrange);
    p.drawText(v.field, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("PAUSED"));
}

void DrawOverlay(QPainter& p, const View& v, uint64_t tickMs, const UiFonts& fonts, OverlayCache& cache) {
    const char* line = nullptr;
    // Only Finished draws the game-over panel. Playing shows text only while paused, and Idle and
    // Recorded show a fixed line.
    switch (v.d.phase) {
        case RunPhase::Idle:
            line = "INSERT 5000 SATS";
            break;
        case RunPhase::Playing:
            if (v.s.paused) line = "PAUSED";
            break;
        case RunPhase::Recorded:
            line = "SCORE ON-CHAIN";
            break;
        case RunPhase::Finished:
            DrawGameOver(p, v, tickMs, fonts, cache);
            return;
    }
    if (!line) return;
    p.setFont(fonts.title);
    p.setPen(kOrange);
    p.drawText(v.field, Qt::AlignCenter | Qt::TextSingleLine, QString::fromLatin1(line));
}

}  // namespace

// Uses the same MakeView as painting, so this rectangle is exactly where PaintPlayfield draws the
// field.
QRect PlayfieldFieldRect(const RunDriver& d, int32_t fieldUnit) { return MakeView(d, fieldUnit).field; }

QStringList HudLines(const RunDriver& d) {
    const RunState& s = d.state;
    const bool idle = d.phase == RunPhase::Idle;
    // After a run, the score line shows pendingScore rather than the state's score. Before one,
    // wave 1, three lives and laser 1 are shown in place of the unset state.
    const bool finished = d.phase == RunPhase::Finished || d.phase == RunPhase::Recorded;
    QStringList lines{
        QString::asprintf("Score   %lld", static_cast<long long>(finished ? d.pendingScore : s.score)),
        QString::asprintf("Wave    %d", idle ? 1 : s.wave),
        QString::asprintf("Kills   %d", s.kills),
        QString::asprintf("Lives   %d", idle ? 3 : s.lives),
        QString::asprintf("Laser   %d / %d", idle ? 1 : s.laser, kMaxLaser),
    };
    // DrawHud draws a bar under the line at index 5, so this conditional line must stay the sixth.
    if (WaveKind(s) != 0 && s.stationHp > 0 && d.phase == RunPhase::Playing && s.stationMaxHp >= 1)
        lines.append(QString::asprintf("Hull    %d / %d", s.stationHp, s.stationMaxHp));
    return lines;
}

void PaintPlayfield(QPainter& p, const RunDriver& d, int32_t fieldUnit, uint64_t tickMs, const Sprites& sprites,
                    const UiFonts& fonts, OverlayCache& cache, const ReplayMarks* replay) {
    const View v = MakeView(d, fieldUnit);
    // save/restore keeps the render hints, composition mode, pens, brushes and fonts set below
    // from leaking to the caller.
    p.save();
    // Pixel art stays sharp at any size: nearest-neighbour, no smoothing.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Bases come after the dragon, and shots, laser and capsule after the bases, so those cover
    // what lies beneath. The overlay comes last to sit over everything.
    DrawFrame(p, v);
    DrawStars(p, v);
    DrawEnemies(p, v, sprites);
    DrawDragon(p, v, sprites);
    DrawBases(p, v);
    DrawShots(p, v);
    DrawLaser(p, v);
    DrawCapsule(p, v);
    DrawExplosion(p, v, sprites);
    DrawHud(p, v, sprites, fonts, replay);
    // A watched run uses only its own overlay, never the normal one.
    if (replay)
        DrawReplayOverlay(p, v, *replay, fonts, cache);
    else
        DrawOverlay(p, v, tickMs, fonts, cache);
    p.restore();
}

}  // namespace game
