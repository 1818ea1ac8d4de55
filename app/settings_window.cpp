/*
 * Builds the Settings window on the shared secondary frame: a music switch and a sound switch,
 * each with a volume slider, a label that opens the site named in the configuration, a line with
 * the build, and a Close button. Every control changes the AudioState in the main window's context
 * directly and then writes the UI state file through SaveAudioSettings. The handlers capture
 * references to that state and to the file, so both must outlive the window.
 */
#include "app/settings_window.h"

#include <QDesktopServices>
#include <QSlider>
#include <QUrl>

#include "app/click_label.h"
#include "app/main_window.h"
#include "app/secondary_window.h"
#include "app/window_art.h"
#include "arcade/update_check.h"
#include "audio/audio_state.h"
#include "config/config.h"

namespace app {
namespace {

// Given with the frame, as the main window's frame would surround it; ClientFor turns it into the
// client size.
constexpr QSize kSettingsSize{540, 320};  // with the frame
constexpr int kSettingsClose = 1307;

// The two spaces between the word and its state are part of the button's text.
QString MusicText(bool on) { return on ? "Music  On" : "Music  Off"; }
QString SoundText(bool on) { return on ? "Sound  On" : "Sound  Off"; }

// The label that opens the maker's site.
constexpr const char* kSiteLabel = "Orbweave Arcade site";

// The object name is the control's id as a number. PlainText keeps the text from being read as
// markup. A clickable label is created as a ClickLabel behind a QLabel pointer, and the caller
// casts it back.
QLabel* AddStatic(QWidget* window, int id, const QString& text, const QFont& font, const QColor& colour,
                  const QRect& place, bool clickable = false) {
    QLabel* label = clickable ? new ClickLabel(window) : new QLabel(window);
    label->setObjectName(QString::number(id));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The range of 0 to 100 matches what VolumeMember accepts when the file is read back. A tick
// interval and page step of 10 give eleven ticks, and a page step moves from one tick to the next.
QSlider* AddVolumeSlider(QWidget* window, int id, int value, const QRect& place) {
    auto* slider = new QSlider(Qt::Horizontal, window);
    slider->setObjectName(QString::number(id));
    slider->setRange(0, 100);
    slider->setValue(value);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(10);
    slider->setPageStep(10);
    slider->setGeometry(place);
    // Ticks and groove in the window's muted blue, readable on its dark ground.
    QPalette palette = slider->palette();
    palette.setColor(QPalette::WindowText, art::kMuted);
    palette.setColor(QPalette::Text, art::kMuted);
    palette.setColor(QPalette::Window, art::kMuted);  // the style draws the ticks in a shade of it
    slider->setPalette(palette);
    return slider;
}

}  // namespace

QWidget* MakeSettingsWindow(MainWindow& w) {
    ShellContext& ctx = w.Context();
    audio::AudioState& sound = *ctx.audio;
    UiStateFile& ui = *ctx.ui;
    const game::UiFonts& fonts = *ctx.fonts;

    // Only the client size is given, so contentHeight and footerHeight stay 0: the content takes
    // the whole client, nothing scrolls, and there is no footer.
    auto* window =
        new SecondaryWindow(w, "OrbweaveWyrmstrikeSettings", "Settings", {SecondaryWindow::ClientFor(w, kSettingsSize)},
                            [](QPainter& p) { p.fillRect(p.viewport(), art::kWindowBack); });
    QWidget* content = window->Content();

    // Both texts follow both switches.
    PanelButton* music = window->AddButton(kSettingsMusicButton, MusicText(sound.musicOn), QRect(24, 24, 140, 36), {});
    // The click handlers are attached only after both buttons exist, since each handler rewrites
    // both labels.
    PanelButton* effects =
        window->AddButton(kSettingsSoundButton, SoundText(sound.soundOn), QRect(24, 82, 140, 36), {});
    // Each switch turns at once (music off silences every channel) and is saved.
    music->setOnClick([&sound, &ui, music, effects](int) {
        // The music switch goes through audio::SetMusicOn, while the sound switch only flips its
        // flag.
        audio::SetMusicOn(sound, !sound.musicOn);
        music->setText(MusicText(sound.musicOn));
        effects->setText(SoundText(sound.soundOn));
        SaveAudioSettings(ui, sound);
    });
    effects->setOnClick([&sound, &ui, music, effects](int) {
        sound.soundOn = !sound.soundOn;
        music->setText(MusicText(sound.musicOn));
        effects->setText(SoundText(sound.soundOn));
        SaveAudioSettings(ui, sound);
    });

    // These two labels use the literal ids 1305 and 1306, which are not in SettingsControl. Each
    // sits 6 pixels below its button's top (30 against 24, 88 against 82).
    AddStatic(content, 1305, "Volume", fonts.buttons, art::kMuted, QRect(180, 30, 70, 24));
    AddStatic(content, 1306, "Volume", fonts.buttons, art::kMuted, QRect(180, 88, 70, 24));
    QSlider* musicVolume = AddVolumeSlider(content, kSettingsMusicSlider, sound.musicVolume, QRect(250, 26, 260, 32));
    QSlider* soundVolume = AddVolumeSlider(content, kSettingsSoundSlider, sound.soundVolume, QRect(250, 84, 260, 32));
    // The music's loudness changes from the next note on. Each change is
    // saved at once, but a drag only when the slider is let go: every step
    // of it would rewrite the file.
    QObject::connect(musicVolume, &QSlider::valueChanged, window, [&sound, &ui, musicVolume](int value) {
        audio::SetMusicVolume(sound, value);
        // isSliderDown is true only during a drag, so changes made by keys, page steps or wheel
        // turns are saved at once.
        if (!musicVolume->isSliderDown()) SaveAudioSettings(ui, sound);
    });
    QObject::connect(soundVolume, &QSlider::valueChanged, window, [&sound, &ui, soundVolume](int value) {
        sound.soundVolume = value;
        if (!soundVolume->isSliderDown()) SaveAudioSettings(ui, sound);
    });
    // A drag's final value is saved here, since the valueChanged handlers above skip saving while
    // the slider is held.
    for (QSlider* slider : {musicVolume, soundVolume})
        QObject::connect(slider, &QSlider::sliderReleased, window, [&sound, &ui] { SaveAudioSettings(ui, sound); });

    // The site is copied into the label's handler by value, so the handler does not read the
    // configuration again when clicked.
    const std::string site = config::GetConfig().makerSite;
    auto* siteLabel = static_cast<ClickLabel*>(
        AddStatic(content, kSettingsSiteLabel, kSiteLabel, fonts.labels, art::kOrange, QRect(24, 148, 200, 20), true));
    siteLabel->setCursor(Qt::PointingHandCursor);
    siteLabel->onClick = [site] { QDesktopServices::openUrl(QUrl(QString::fromStdString(site))); };
    // The build text comes from arcade::BuildText for this build, placed between the game's name
    // and the maker's.
    AddStatic(content, kSettingsFooter,
              QString::fromStdString("Wyrmstrike " + arcade::BuildText(arcade::kThisBuild) + "  -  Orbweave Arcade"),
              fonts.labels, art::kMuted, QRect(24, 172, 320, 20));

    // The Close button sits at the lower right of the 540-wide window's client.
    window->AddCloseButton(kSettingsClose, QRect(400, 200, 110, 36));
    return window;
}

}  // namespace app
