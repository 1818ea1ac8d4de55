// The entry payment a score record names: a transaction the explorer knows
// that paid the house and the pot, and where it stands on the chain.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace arcade {

inline constexpr int64_t kEntryHouseSats = 2000;
inline constexpr int64_t kEntryPotSats = 3000;

struct EntryFacts {
    enum class Kind {
        Unchecked,  // not looked up, or no usable answer: ask again
        Unknown,    // the explorer does not know the transaction
        Unpaid,     // it pays the house or the pot less than the entry fee
        Paid,
    };
    Kind kind = Kind::Unchecked;
    int64_t height = 0;  // block height; 0 while in the mempool
    int64_t time = 0;    // the block's time; 0 while in the mempool
};

// A decoded output's amount: satoshis when the service gives them, else its
// coin value rounded to the satoshi.
int64_t OutputSats(const nlohmann::json& output);

// Satoshis that the decoded transaction's outputs pay to `address`.
int64_t PaidTo(const nlohmann::json& tx, const std::string& address);

// Judges a decoded transaction against the house and pot addresses.
EntryFacts EntryFactsOf(const nlohmann::json& tx, const std::string& houseAddress, const std::string& potAddress);

// Looks the entry up (platform, else explorer) and judges it against the
// configured house and pot addresses.
EntryFacts LookUpEntry(const std::string& entryTxid);

// Whether the facts can never change: a confirmed payment, or a known
// transaction that does not pay. Only those are kept between loads.
bool IsSettled(const EntryFacts& facts);

}  // namespace arcade
