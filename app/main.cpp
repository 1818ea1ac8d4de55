// The game's start-up: one instance per user (a second start brings the
// first forward and exits), the UI state, the wallet binding and the HTTP
// client, the images, the main window and the music; then the event loop.
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/main_window.h"
#include "app/messages.h"
#include "app/ui_state.h"
#include "app/wallet_bridge.h"
#include "arcade/paid_entries.h"
#include "audio/music.h"
#include "config/config.h"
#include "game/sprites.h"
#include "game/ui_fonts.h"
#include "net/http_global.h"
#include "platform/instance_channel.h"
#include "platform/midi_output.h"
#include "platform/process.h"
#include "platform/sinks.h"
#include "wallet/pairing/binding.h"

namespace {

constexpr const char* kChannel = "OrbweaveWyrmstrikeShell";

int RunGame(int argc, char** argv) {
    const std::string folder = platform::ExecutableFolder();
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
        // Nothing the game reads is relative to the working folder; carry on.
    }

    platform::InstanceChannel channel;
    if (!platform::ClaimInstance(kChannel, channel)) {
        // Another game holds the channel: it comes forward, this one goes.
        if (platform::HandOverToRunningInstance(kChannel) || platform::InstanceRunning(kChannel)) return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("wyrmstrike");
    QApplication::setDesktopFileName("wyrmstrike");
    if (const base::Result<void> usable = config::CheckConfig(config::GetConfig()); !usable) {
        std::fprintf(stderr, "wyrmstrike: %s\n", usable.message().c_str());
        QMessageBox::critical(nullptr, "Wyrmstrike", QString::fromStdString(usable.message()));
        platform::ReleaseInstance(channel);
        return 1;
    }

    audio::AudioState& sound = audio::ProcessAudio();
    app::UiStateFile ui;
    app::ApplyAudioSettings(sound, app::LoadUiState(ui, arcade::UiStateFilePath()));
    config::GetConfig();  // the network profile, built before any worker starts
    wallet::pairing::InitAppBinding(folder, "Wyrmstrike");
    net::InitHttpClient();
    platform::SetLogSink([](const std::string& line) { app::PostLogText(line); });

    const game::Sprites sprites = game::LoadSprites();
    const game::UiFonts fonts = game::MakeUiFonts();
    app::ShellContext context;
    context.ui = &ui;
    context.audio = &sound;
    context.sprites = &sprites;
    context.fonts = &fonts;
    context.services = app::ProgramServices();

    int rc = 0;
    {
        app::MainWindow window(context);
        window.RestoreWindowPlacement();

        // Without a synthesizer, soundfont or sound device the game is silent.
        audio::AttachMidi(sound, platform::OpenSynthOutput());
        audio::StartMusicThread(sound);

        std::unique_ptr<QSocketNotifier> raises;
        if (channel.listenFd >= 0) {
            raises = std::make_unique<QSocketNotifier>(channel.listenFd, QSocketNotifier::Read);
            QObject::connect(raises.get(), &QSocketNotifier::activated, &window, [&] {
                for (const std::string& request : platform::TakeInstanceRequests(channel))
                    if (request == "raise") window.BringForward();
            });
        }

        if (app::IsMaximisedSaved(ui.doc))
            window.showMaximized();
        else
            window.show();
        rc = app.exec();
    }
    platform::SetLogSink(nullptr);
    platform::ReleaseInstance(channel);
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    const int rc = RunGame(argc, argv);
    // Workers are never joined and may still be inside a request or the
    // wallet: leave without running static destructors under them (and
    // without cleaning up libcurl while one of them may still use it).
    std::quick_exit(rc);
}
