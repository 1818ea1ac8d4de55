// Signing a record with the connected wallet's identity key and checking a
// record read from the chain: its shape, its signature over the canonical
// text, and that the signing key is the one the platform publishes for the
// writer.
#pragma once

#include <string>

#include "base/result.h"
#include "relay/fields.h"
#include "wallet/secret_key.h"

namespace relay {

// The connected wallet's paymail alias, brought up to date first; empty when
// no wallet loads or it has no alias. Takes the wallet mutex.
std::string CurrentAlias();

// Completes the record (actor, paymail, ts; or for web types the handle, with
// the platform's own members removed), signs its canonical text with the
// identity key and checks the result as a reader would. Fails with "Connect
// Satchel", the identity signer's text, or the directory mismatch.
base::Result<void> SignRecord(Json& record);
// The same for a writer who is not the connected wallet: `alias` signing with
// its identity key given outright (the operator's, read from its key file).
base::Result<void> SignRecordWithKey(Json& record, const std::string& alias, const wallet::SecretKey& identityKey);

// A record read from the chain: both checks below.
bool VerifyRecord(const Json& record);

// Everything that depends on the record alone: protocol, required members,
// ts, and the signature over the canonical text. A record that fails this
// never passes, whatever the directory says.
bool CheckRecordSignature(const Json& record);

// The signing key is the one the identity directory publishes for the
// writer (LookupIdentityKey, with its 30-minute memory).
bool CheckRecordWriter(const Json& record);

}  // namespace relay
