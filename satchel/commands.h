// satchel's subcommands (argv after the command word) and its window.
#pragma once

namespace satchel {

int CmdCreate(int argc, char** argv);
int CmdList(int argc, char** argv);
int CmdAddress(int argc, char** argv);
int CmdPaymail(int argc, char** argv);
int CmdApprove(int argc, char** argv);
int CmdDeny(int argc, char** argv);
int CmdWatch(int argc, char** argv);
int CmdFund(int argc, char** argv);
int CmdBalance(int argc, char** argv);

// The window; a second start raises the first one's window and exits 0.
int RunWindow(int argc, char** argv);

}  // namespace satchel
