// The encrypted envelope of a direct message (a report to the operator):
// one random message key encrypts every part, and the key is wrapped to the
// recipient and to the sender, so that only those two can read it.
#pragma once

#include <array>
#include <string>

#include "base/result.h"
#include "relay/fields.h"

namespace relay {

inline constexpr size_t kMaxMessageParts = 8;

// Adds "pmessage1".."pmessageN" (the parts up to the first empty one),
// "enc_v" 2, "enc_pub" (the sender's encryption key), "wrap_to" and "wrap_me"
// to `record`. The recipient's key comes from the local key directory only.
// On failure members already added stay, and the caller discards the record.
base::Result<void> EncryptDirectMessage(const std::array<std::string, kMaxMessageParts>& parts,
                                        const std::string& senderHandle, const std::string& recipientHandle,
                                        Json& record);

}  // namespace relay
