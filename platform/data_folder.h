// Where the per-user data shared by the game and Satchel lives.
#pragma once

#include <string>

namespace platform {

// "$LOCALAPPDATA/Orbweave" when LOCALAPPDATA is set, else
// "$XDG_DATA_HOME/Orbweave", else "$HOME/.local/share/Orbweave". The folder
// is not created here.
std::string DataFolderPath();

}  // namespace platform
