// The subcommands of wyrmstrike-cli; each takes the words after its name.
#pragma once

namespace cli {

int CmdReplay(int argc, char** argv);
int CmdAutoplay(int argc, char** argv);
int CmdTapeHash(int argc, char** argv);
int CmdDerive(int argc, char** argv);
int CmdConnect(int argc, char** argv);
int CmdUnbind(int argc, char** argv);
int CmdEnter(int argc, char** argv);
int CmdStatus(int argc, char** argv);
int CmdRecord(int argc, char** argv);
int CmdBoard(int argc, char** argv);
int CmdReport(int argc, char** argv);
int CmdVerifyBoard(int argc, char** argv);
int CmdStoreKey(int argc, char** argv);

}  // namespace cli
