// Satchel's window: the wallets with name, address and paymail; creating,
// restoring and naming them; and each pending connect request with a wallet
// choice, Approve and Deny. A thin widget over the satchel library, which
// does the work; the window only asks and shows.
#pragma once

#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "satchel/connect_requests.h"
#include "satchel/wallet_book.h"

class QComboBox;
class QLabel;
class QTableWidget;
class QTimer;
class QVBoxLayout;

namespace satchel {

class SatchelWindow : public QWidget {
public:
    explicit SatchelWindow(QWidget* parent = nullptr);

    // Rereads the wallets and the pending requests (a timer does this every 500 ms).
    void Refresh();
    // Restores, raises and activates the window (a second start asks for it).
    void BringForward();

    // Answers a pending request shown in the window with the wallet chosen in its row.
    void Answer(const std::string& requestId, bool approve);

private:
    struct RequestRow {
        QWidget* frame = nullptr;
        QComboBox* wallet = nullptr;
    };

    void ShowWallets();
    void ShowRequests(const std::vector<ConnectRequest>& pending);
    void FillWalletChoice(QComboBox* box) const;
    std::string SelectedWallet() const;
    void CreateNew();
    void Restore();
    void SetPaymail();

    QTableWidget* wallets_ = nullptr;
    QVBoxLayout* requests_ = nullptr;
    QLabel* noRequests_ = nullptr;
    QTimer* timer_ = nullptr;
    WalletBook book_;
    std::map<std::string, RequestRow> rows_;
};

}  // namespace satchel
