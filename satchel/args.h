// satchel's subcommands: their words and exit codes.
#pragma once

#include <string>

#include "platform/command_line.h"

namespace satchel {

using Args = platform::CommandLine;

inline constexpr const char* kProgram = "satchel";
// Bad arguments: one line on stderr and this exit code.
inline constexpr int kUsageExit = platform::kUsageExit;
// The command ran and failed (nothing to answer in time, no wallet, a refusal).
inline constexpr int kFailExit = 1;

// "satchel: <message>" on stderr; returns `code`.
inline int Complain(const std::string& message, int code) { return platform::Complain(kProgram, message, code); }

}  // namespace satchel
