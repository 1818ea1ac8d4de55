// The program's own location and starting other programs detached from it.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The folder that holds the running executable.
std::string ExecutableFolder();

// Starts `program` with `args` in `workingFolder`, fully detached (it outlives
// this process and never becomes a zombie of it). True when it was started.
bool StartDetached(const std::string& program, const std::vector<std::string>& args, const std::string& workingFolder);

}  // namespace platform
