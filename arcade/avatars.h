// The pictures of the names on the board: each name's public profile gives an
// https address or an inscription id, and the downloaded bytes are kept by
// name until the next load replaces them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "arcade/board.h"

namespace arcade {

// Images smaller than this are error pages, not pictures.
inline constexpr size_t kMinAvatarBytes = 33;

// The entry's handle, else its paymail, up to the first "@"; when that is
// empty, its pay address.
std::string AvatarKey(const BoardEntry& entry);

// The picture's address from the public profile of `key`; empty when the key
// is empty or an address (starts with "1"), or the profile gives none.
std::string AvatarUrl(const std::string& key);

// Empties the avatar byte map, then downloads the picture of every distinct
// key among `entries`.
void LoadAvatars(const std::vector<BoardEntry>& entries);

// A copy of the avatar byte map: AvatarKey -> image bytes of the last load.
std::map<std::string, std::string> AvatarBytes();

}  // namespace arcade
