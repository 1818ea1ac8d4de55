// Standard base64 (with padding) read by OpenSSL: signatures of claims and
// uploaded profile pictures.
#pragma once

#include <optional>
#include <string_view>

#include "wallet/hex.h"

namespace devnet {

// Nothing when the text holds characters outside the alphabet or is cut short.
std::optional<qx::Bytes> Base64Decode(std::string_view text);

}  // namespace devnet
