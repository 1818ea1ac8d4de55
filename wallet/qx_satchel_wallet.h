// The shared wallet code of the game and Satchel in one include: keys and
// hashes, HD derivation, the wallet file and state, transactions, and the
// pairing files of the data folder.
#pragma once

#include "wallet/base58.h"
#include "wallet/hash.h"
#include "wallet/hd_key.h"
#include "wallet/hex.h"
#include "wallet/keys.h"
#include "wallet/message_sign.h"
#include "wallet/mnemonic.h"
#include "wallet/pairing/binding.h"
#include "wallet/pairing/data_folder.h"
#include "wallet/pairing/listing_reserves.h"
#include "wallet/pairing/registry.h"
#include "wallet/pairing/sinks.h"
#include "wallet/script.h"
#include "wallet/transaction.h"
#include "wallet/tx_builder.h"
#include "wallet/wallet_file.h"
#include "wallet/wallet_keys.h"
#include "wallet/wallet_state.h"
