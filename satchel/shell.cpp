// The window's process: one Satchel per user and data folder, found by apps
// on the instance channel, which asks it to come forward.
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <thread>

#include "platform/instance_channel.h"
#include "satchel/args.h"
#include "satchel/commands.h"
#include "satchel/stop_signal.h"
#include "satchel/window.h"

namespace satchel {
namespace {

constexpr const char* kChannel = "OrbweaveSatchelShell";

}  // namespace

int RunWindow(int argc, char** argv) {
    platform::InstanceChannel channel;
    if (!platform::ClaimInstance(kChannel, channel)) {
        if (platform::HandOverToRunningInstance(kChannel)) return 0;
        return Complain("Satchel is running but did not answer; close it and start Satchel again", kFailExit);
    }
    CatchStopSignals();
    int rc = 0;
    {
        QApplication app(argc, argv);
        QApplication::setDesktopFileName("satchel");  // its menu entry, and the icon shown with the window
        SatchelWindow window;
        QSocketNotifier requests(channel.listenFd, QSocketNotifier::Read);
        QObject::connect(&requests, &QSocketNotifier::activated, &window, [&] {
            for (const std::string& request : platform::TakeInstanceRequests(channel))
                if (request == "raise") window.BringForward();
        });
        QTimer stop;
        QObject::connect(&stop, &QTimer::timeout, &app, [] {
            if (StopRequested()) QApplication::quit();
        });
        stop.start(100);
        window.show();
        rc = app.exec();
    }
    platform::ReleaseInstance(channel);
    return rc;
}

}  // namespace satchel
