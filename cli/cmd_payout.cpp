// payout and verify-payout: the week's pot paid to the week's verified
// winners with the pot's key, and the check anyone can make of a payout
// without one. The clock is the system's: a week is paid once it has ended.
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "arcade/payout.h"
#include "arcade/payout_check.h"
#include "arcade/week.h"
#include "args.h"
#include "commands.h"
#include "session.h"
#include "wallet/broadcast.h"
#include "wallet/key_file.h"

namespace cli {
namespace {

using Json = nlohmann::ordered_json;

// Prints why nothing was paid; exits 1.
int Refusal(const std::string& text) {
    // Each call here comes after StartWalletSession, which this ends. The reason goes to stdout,
    // where the success and error lines also go.
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    EndWalletSession();
    return 1;
}

void PrintJson(const Json& out) {
    // ensure_ascii false keeps non-ASCII text as it is, and the replace handler swaps invalid
    // UTF-8 for a replacement character instead of throwing. Texts such as handles can then never
    // stop the output.
    std::printf("%s\n", out.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
    std::fflush(stdout);
}

// The week named with --week, or why not (a usage complaint).
std::optional<std::string> WeekOption(const Args& args, const char* command) {
    // An empty value counts as no week given and gets the "needs --week" complaint.
    const std::string week = args.Option("week");
    if (week.empty()) {
        UsageError(std::string(command) + " needs --week with a week such as 2026-W50");
        return std::nullopt;
    }
    // ParseWeekKey only decides validity here; the text is returned exactly as typed and used as
    // the week from then on.
    if (!arcade::ParseWeekKey(week)) {
        UsageError("--week " + week + " is not a week such as 2026-W50");
        return std::nullopt;
    }
    return week;
}

Json WinnersJson(const std::vector<arcade::PayoutWinner>& winners) {
    Json list = Json::array();
    for (size_t i = 0; i < winners.size(); ++i) {
        const arcade::PayoutWinner& w = winners[i];
        // The place is the winner's position in the list plus one, so the first winner is place 1.
        list.push_back({{"place", i + 1},
                        {"handle", w.handle},
                        {"txid", w.txid},
                        {"score", w.score},
                        {"pay_addr", w.payAddr},
                        {"amount", w.amount}});
    }
    return list;
}

// "payout TXID was sent but ..." for a payout that may still go through.
std::string PendingLine(const wallet::BroadcastResult& sent, const std::string& week) {
    // A second payout sent before the first is confirmed or ruled out could pay the week twice,
    // hence the advice to run verify-payout first.
    return "error: payout " + sent.txid + " was sent but no service confirmed it (" + sent.detail +
           "). It may still go through: run verify-payout --week " + week + " before paying again.";
}

}  // namespace

int CmdPayout(int argc, char** argv) {
    // --broadcast is a switch with no value. Without it the command only plans and prints, and
    // nothing is sent.
    const std::optional<Args> args = ParseCommand(argc, argv, {"week", "pot-key", "identity-key"}, 0, {"broadcast"});
    if (!args) return kUsageExit;
    const std::optional<std::string> week = WeekOption(*args, "payout");
    if (!week) return kUsageExit;
    // Usage checks come before StartWalletSession, so a bad command line never starts a session.
    if (args->Option("pot-key").empty()) return UsageError("payout needs --pot-key with the pot's key file");

    StartWalletSession();
    base::Result<wallet::SecretKey> potKey = wallet::ReadKeyFile(args->Option("pot-key"));
    if (!potKey.ok()) return Refusal(potKey.message());
    std::optional<wallet::SecretKey> identityKey;
    // The identity key is optional. Its presence alone sets "signed" in the output, and PlanPayout
    // receives nullptr without it.
    if (args->Has("identity-key")) {
        base::Result<wallet::SecretKey> read = wallet::ReadKeyFile(args->Option("identity-key"));
        if (!read.ok()) return Refusal(read.message());
        identityKey = std::move(*read);
    }

    // The system time is passed as now; PlanPayout uses it to judge whether the week may be paid
    // yet.
    const base::Result<arcade::PayoutPlan> plan = arcade::PlanPayout(*week, static_cast<int64_t>(std::time(nullptr)),
                                                                     *potKey, identityKey ? &*identityKey : nullptr);
    if (!plan.ok()) return Refusal(plan.message());
    Json out = {{"week", plan->weekKey}, {"pot_address", plan->potAddress},   {"pot", plan->pot},
                {"fee", plan->fee},      {"signed", identityKey.has_value()}, {"winners", WinnersJson(plan->winners)}};
    // A plan that is not sent exits 0 once it is printed.
    if (!args->Has("broadcast")) {
        PrintJson(out);
        EndWalletSession();
        return 0;
    }
    const wallet::BroadcastResult sent = arcade::SendPayout(*plan, *potKey);
    const bool paid = sent.outcome == wallet::BroadcastOutcome::Sent;
    // A txid is shown for a Sent or Pending payout, but not for a Failed one or when the service
    // returned none.
    if (!sent.txid.empty() && sent.outcome != wallet::BroadcastOutcome::Failed) out["txid"] = sent.txid;
    // Sent gives "success", Pending gives the advice to verify before paying again, and anything
    // else gives "error" with the service's detail.
    out["result"] = paid                                                ? "success: " + sent.txid
                    : sent.outcome == wallet::BroadcastOutcome::Pending ? PendingLine(sent, *week)
                                                                        : "error: " + sent.detail;
    PrintJson(out);
    EndWalletSession();
    // Pending exits 1 like a failure, since the payout is not known to have gone through.
    return paid ? 0 : 1;
}

int CmdVerifyPayout(int argc, char** argv) {
    // Only --week is accepted, and no key is read, so anyone can run this check.
    const std::optional<Args> args = ParseCommand(argc, argv, {"week"});
    if (!args) return kUsageExit;
    const std::optional<std::string> week = WeekOption(*args, "verify-payout");
    if (!week) return kUsageExit;
    StartWalletSession();
    const arcade::PayoutCheck check = arcade::CheckWeekPayout(*week);
    Json differences = Json::array();
    for (const std::string& d : check.differences) differences.push_back(d);
    // signed_by is the payout's signer as found on chain, and "ok" is what the exit status
    // reports.
    PrintJson({{"week", *week},
               {"found", check.found},
               {"txid", check.txid},
               {"pot", check.pot},
               {"fee", check.fee},
               {"signed_by", check.payout.signer},
               {"winners", WinnersJson(check.winners)},
               {"differences", differences},
               {"ok", check.ok()}});
    EndWalletSession();
    return check.ok() ? 0 : 1;
}

}  // namespace cli
