// Satchel's window, offscreen: the wallets it lists, and pending connect
// requests answered with each row's wallet choice and buttons, read back as
// the game reads them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <thread>

#include "config/config.h"
#include "satchel/new_wallet.h"
#include "satchel/paymail_name.h"
#include "satchel/window.h"
#include "tests/support/temp_data_folder.h"
#include "tests/support/wallet_files.h"
#include "wallet/mnemonic.h"
#include "wallet/pairing/binding.h"
#include "wallet/pairing/connect.h"

namespace satchel {
namespace {

using namespace testing_support;

// Each test gets a fresh data folder through temp_ and its own watchdog timer, while one
// QApplication serves the whole suite.
class SatchelWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set before the QApplication is built, so the offscreen platform is picked and no real
        // display is needed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // These are static because QApplication keeps the argc and argv it is given for its whole
        // life, and locals would dangle once this function returns.
        static int argc = 1;
        static char name[] = "gui_satchel";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    // Gone before the program's static objects, which Qt's may still use.
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }

    void SetUp() override {
        // A message box would wait for a click forever: close it and fail with its text.
        QObject::connect(&watchdog_, &QTimer::timeout, [] {
            // The timer fires only while an event loop runs, such as the one a modal box's exec
            // starts, so it catches boxes opened by clicks in the test.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "message box: " << box->text().toStdString();
                // Rejecting ends the box's loop, so the click that opened it returns and the test
                // carries on with the failure recorded.
                box->reject();
            }
        });
        watchdog_.start(50);
    }

    // Refresh first, so a request written since the last refresh has its row. Rows are found by
    // the object name request-<id>, and a null return means there is no such row.
    QFrame* RequestRow(SatchelWindow& window, const std::string& id) {
        window.Refresh();
        return window.findChild<QFrame*>(QString::fromStdString("request-" + id));
    }

    static inline QApplication* app_ = nullptr;
    TempDataFolder temp_;
    QTimer watchdog_;
};

TEST_F(SatchelWindowTest, ListsWalletsAndAnswersRequests) {
    const NewWallet first = CreateWallet("First", kTestMnemonic);
    const NewWallet second = CreateWallet("Second", wallet::NewMnemonic());  // the active wallet
    // Joining the two error strings checks both at once, since the sum is empty only when each
    // part is.
    ASSERT_EQ(first.error + second.error, "");
    const base::Result<void> named = SetWalletPaymail(first.id, "Ann");
    ASSERT_TRUE(named.ok()) << named.message();
    wallet::pairing::InitAppBinding(temp_.root() + "/game", "Wyrmstrike");  // the game's side writes requests

    SatchelWindow window;
    auto* wallets = window.findChild<QTableWidget*>("wallets");
    ASSERT_NE(wallets, nullptr);
    ASSERT_EQ(wallets->rowCount(), 2);
    EXPECT_EQ(wallets->item(0, 0)->text(), "First");
    // The first wallet comes from the fixed test mnemonic, so its address column can be matched
    // against kTestReceive0.
    EXPECT_EQ(wallets->item(0, 1)->text(), kTestReceive0);
    // The name given as Ann is shown lowercased and joined to the configured paymail domain.
    EXPECT_EQ(wallets->item(0, 2)->text(), QString::fromStdString("ann@" + config::GetConfig().paymailDomain));
    EXPECT_EQ(wallets->item(1, 0)->text(), "Second (active)");

    const std::string approved = wallet::pairing::WriteConnectRequest();
    QFrame* row = RequestRow(window, approved);
    ASSERT_NE(row, nullptr);
    std::vector<QString> texts;
    for (const QLabel* label : row->findChildren<QLabel*>()) texts.push_back(label->text());
    EXPECT_EQ(texts, (std::vector<QString>{"Wyrmstrike",
                                           QString::fromStdString("asks to connect from " + temp_.root() + "/game")}));
    auto* choice = row->findChild<QComboBox*>("wallet");
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->currentData().toString(), QString::fromStdString(second.id));  // offered first: the active wallet
    // Switch to the other wallet before approving, so the binding check below proves that the
    // row's choice is used rather than its default.
    choice->setCurrentIndex(choice->findData(QString::fromStdString(first.id)));
    row->findChild<QPushButton*>("approve")->click();
    EXPECT_EQ(wallet::pairing::PollConnectReply(approved), "ok");
    EXPECT_EQ(wallet::pairing::ReadBinding(), first.id);

    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a request id of its own
    const std::string denied = wallet::pairing::WriteConnectRequest();
    row = RequestRow(window, denied);
    ASSERT_NE(row, nullptr);
    row->findChild<QPushButton*>("deny")->click();
    EXPECT_EQ(wallet::pairing::PollConnectReply(denied), "denied");

    // Posted deferred deletions are run here, so rows already scheduled for deletion are really
    // gone before the window's children are searched.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<QFrame*>(QRegularExpression("^request-")).isEmpty());  // answered rows go
}

}  // namespace
}  // namespace satchel
