// The program's one libsecp256k1 context: made on first use, blinded with
// fresh randomness once, and never changed or freed afterwards, so every
// thread may use it at once for the const operations (signing, key and point
// work, verification, recovery).
#pragma once

#include <secp256k1.h>

namespace wallet {

const secp256k1_context* Secp256k1Context();

}  // namespace wallet
