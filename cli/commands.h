// The subcommands of wyrmstrike-cli, by the file that runs them; each takes
// the words after its name.
#pragma once

#include "platform/command_line.h"

namespace cli {

platform::SubcommandRun CmdReplay, CmdAutoplay, CmdTapeHash;                          // cmd_game.cpp
platform::SubcommandRun CmdDerive;                                                    // cmd_wallet.cpp
platform::SubcommandRun CmdConnect, CmdUnbind;                                        // cmd_pairing.cpp
platform::SubcommandRun CmdEnter, CmdStatus;                                          // cmd_pay.cpp
platform::SubcommandRun CmdRecord, CmdBoard, CmdReport, CmdVerifyBoard, CmdStoreKey;  // cmd_records.cpp
platform::SubcommandRun CmdPayout, CmdVerifyPayout;                                   // cmd_payout.cpp

}  // namespace cli
