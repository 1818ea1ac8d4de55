/*
 * Gathers the alias, the wallet's receive address and the clock into one RecordWriter, which the
 * record builders take as their input.
 */
#include "arcade/record_writer.h"

#include <ctime>
#include <mutex>

#include "relay/record.h"
#include "wallet/wallet_file.h"

namespace arcade {

RecordWriter CurrentRecordWriter() {
    RecordWriter writer;
    writer.alias = relay::CurrentAlias();
    {
        // The wallet is loaded under its mutex. When LoadWallet fails, payAddr stays empty, but
        // the alias and the time are still filled in.
        std::lock_guard<std::mutex> lock(wallet::WalletMutex());
        wallet::WalletState& wallet = wallet::ProcessWallet();
        if (wallet::LoadWallet(wallet)) writer.payAddr = wallet.receiveAddress;
    }
    writer.now = static_cast<int64_t>(std::time(nullptr));
    return writer;
}

}  // namespace arcade
