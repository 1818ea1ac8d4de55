// satchel's subcommands (argv after the command word), by the file that runs
// them, and its window.
#pragma once

#include "platform/command_line.h"

namespace satchel {

platform::SubcommandRun CmdCreate, CmdList, CmdAddress, CmdPaymail;  // cmd_wallets.cpp
platform::SubcommandRun CmdApprove, CmdDeny, CmdWatch;               // cmd_requests.cpp
platform::SubcommandRun CmdFund, CmdBalance;                         // cmd_network.cpp

// The window; a second start raises the first one's window and exits 0.
int RunWindow(int argc, char** argv);

}  // namespace satchel
