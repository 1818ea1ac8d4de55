// The game's start-up: one instance per user (a second start brings the
// first forward and exits), the UI state, the wallet binding and the HTTP
// client, the images, the main window and the music; then the event loop.
//
// `wyrmstrike --watch TXID [--speed 1|2|4|8]` plays a score record in the
// game: in the running game when there is one (the second start hands the
// request over and exits), else in this one. With --quit-at-end the program
// runs on its own beside any running game, silent, writing nothing to the UI
// state file, and when the replay ends prints one JSON line and exits: 0
// when the replayed score matches the recorded one, 1 when it does not or
// the record could not be watched, 2 for bad arguments.
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "app/main_window.h"
#include "app/messages.h"
#include "app/ui_state.h"
#include "app/wallet_bridge.h"
#include "app/watching.h"
#include "arcade/paid_entries.h"
#include "audio/music.h"
#include "base/bytes.h"
#include "base/text.h"
#include "config/config.h"
#include "game/sprites.h"
#include "game/ui_fonts.h"
#include "net/http_global.h"
#include "platform/command_line.h"
#include "platform/instance_channel.h"
#include "platform/midi_output.h"
#include "platform/process.h"
#include "platform/sinks.h"
#include "wallet/pairing/binding.h"

namespace {

constexpr const char* kChannel = "OrbweaveWyrmstrikeShell";
constexpr const char* kProgram = "wyrmstrike";
constexpr const char* kUsage = "usage: wyrmstrike [--watch TXID [--speed 1|2|4|8] [--quit-at-end]]\n";

// What the command line asks for: the game, or the game playing a record.
struct StartRequest {
    std::string watch;  // the record's txid; empty: none
    int speed = 1;
    bool quitAtEnd = false;
    bool help = false;
};

// Words that do not start with "--" are left to Qt (-platform, -display).
base::Result<StartRequest> ReadCommandLine(int argc, char** argv) {
    const base::Result<platform::CommandLine> line =
        platform::ParseCommandLine(argc - 1, argv + 1, {"watch", "speed"}, {"quit-at-end", "help"});
    if (!line) return line.error();
    StartRequest start;
    start.help = line->Has("help");
    start.watch = base::LowerAscii(line->Option("watch"));
    start.quitAtEnd = line->Has("quit-at-end");
    if (line->Has("watch") && !base::IsHexTxid(start.watch))
        return base::Fail(base::ErrorKind::Invalid, "--watch takes a score record's transaction id (64 hex digits)");
    if (line->Has("speed")) {
        const std::optional<uint64_t> speed = platform::ParseUnsignedWord(line->Option("speed"), 1, 8);
        if (!speed || !app::IsWatchSpeed(static_cast<int>(*speed)))
            return base::Fail(base::ErrorKind::Invalid, "--speed is 1, 2, 4 or 8");
        start.speed = static_cast<int>(*speed);
    }
    if (start.watch.empty() && (line->Has("speed") || start.quitAtEnd))
        return base::Fail(base::ErrorKind::Invalid, "--speed and --quit-at-end go with --watch TXID");
    return start;
}

// The request a second start hands the running game: "watch TXID SPEED".
std::string WatchRequest(const StartRequest& start) {
    return "watch " + start.watch + " " + std::to_string(start.speed);
}

void TakeRequest(app::MainWindow& window, const std::string& request) {
    std::istringstream words(request);
    std::string verb, txid;
    int speed = 1;
    words >> verb;
    window.BringForward();
    if (verb == "watch" && words >> txid >> speed) app::WatchRecordById(window, txid, speed);
}

// A watch that quits at its end: the JSON line, or why there is none.
struct QuitAtEnd {
    bool answered = false;
    int rc = 1;

    void Take(const app::WatchEnd& end) {
        if (answered) return;
        answered = true;
        if (end.kind == app::WatchEnd::Kind::Ended) {
            std::printf("%s\n", app::WatchEndJson(end).c_str());
            std::fflush(stdout);
            rc = end.recorded == end.replayed ? 0 : 1;
        } else {
            platform::Complain(
                kProgram,
                end.kind == app::WatchEnd::Kind::Stopped ? "the replay was stopped before its end" : end.message, 1);
        }
        QCoreApplication::exit(rc);
    }
};

int RunGame(int argc, char** argv) {
    const base::Result<StartRequest> start = ReadCommandLine(argc, argv);
    if (!start) {
        platform::Complain(kProgram, start.message());
        std::fputs(kUsage, stderr);
        return platform::kUsageExit;
    }
    if (start->help) {
        std::fputs(kUsage, stdout);
        std::fflush(stdout);  // the program leaves by quick_exit, which flushes nothing
        return 0;
    }
    const bool quitAtEnd = start->quitAtEnd;

    const std::string folder = platform::ExecutableFolder();
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
        // Nothing the game reads is relative to the working folder; carry on.
    }

    // A watch that quits at its end runs on its own: it neither holds the
    // channel nor hands over to the game that does.
    platform::InstanceChannel channel;
    if (!quitAtEnd && !platform::ClaimInstance(kChannel, channel)) {
        // Another game holds the channel: it comes forward (and plays the
        // record asked for), this one goes.
        const std::string request = start->watch.empty() ? "raise" : WatchRequest(*start);
        if (platform::HandOverToRunningInstance(kChannel, request) || platform::InstanceRunning(kChannel)) return 0;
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
    // Left unread when quitting at the end: with no path the file is never
    // written, so the running game's file stays its own.
    app::UiStateFile ui;
    if (!quitAtEnd) app::ApplyAudioSettings(sound, app::LoadUiState(ui, arcade::UiStateFilePath()));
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
    if (quitAtEnd) {
        // Nothing asks the player anything (no update box, no unplayed entry)
        // and nothing of the wallet's is written: the running game's affair.
        context.services.fetchLatestBuild = nullptr;
        context.services.refreshBalance = nullptr;
        context.services.settleEntries = nullptr;
        context.services.forgetEntry = nullptr;
    }

    int rc = 0;
    QuitAtEnd watched;
    {
        app::MainWindow window(context);
        window.RestoreWindowPlacement();

        if (!quitAtEnd) {
            // Without a synthesizer, soundfont or sound device the game is silent.
            audio::AttachMidi(sound, platform::OpenSynthOutput());
            audio::StartMusicThread(sound);
        }

        std::unique_ptr<QSocketNotifier> raises;
        if (channel.listenFd >= 0) {
            raises = std::make_unique<QSocketNotifier>(channel.listenFd, QSocketNotifier::Read);
            QObject::connect(raises.get(), &QSocketNotifier::activated, &window, [&] {
                for (const std::string& request : platform::TakeInstanceRequests(channel)) TakeRequest(window, request);
            });
        }
        if (quitAtEnd) window.SetWatchEndHandler([&watched](const app::WatchEnd& end) { watched.Take(end); });

        if (app::IsMaximisedSaved(ui.doc))
            window.showMaximized();
        else
            window.show();
        // From the event loop, so that an answer at once can end it too.
        if (!start->watch.empty())
            QMetaObject::invokeMethod(
                &window, [&] { app::WatchRecordById(window, start->watch, start->speed); }, Qt::QueuedConnection);
        rc = app.exec();
    }
    if (quitAtEnd) {
        if (!watched.answered) platform::Complain(kProgram, "the window was closed before the replay ended", 1);
        rc = watched.rc;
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
