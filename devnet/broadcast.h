// A transaction handed to one of the routes that broadcast, judged by the
// ledger with that route's broadcast faults applied, so every route answers
// a fault exactly as it answers the real failure.
#pragma once

#include <string>

#include "base/bytes.h"
#include "devnet/ledger.h"
#include "devnet/service.h"

namespace devnet {

// The ledger's verdict on `raw` submitted through `path`, unless a fault set
// for that path says otherwise: missing_inputs answers "Missing inputs" and
// stores nothing; wrong_txid names a txid that is not the transaction's;
// accept_then_drop returns only after its delay, the transaction stored.
SubmitResult Broadcast(Service& service, const std::string& path, const base::Bytes& raw);

}  // namespace devnet
