/*
 * A Qt widget that polls ReadWalletBook and PendingRequests every 500 ms and redraws only what
 * changed: the wallet table when the book differs, and one frame per request, kept in rows_ by
 * request id. Each request frame's combo box lists the book's wallets by id, and Answer reads the
 * chosen id to approve or deny. The create, restore and paymail dialogs call into the satchel
 * library and then Refresh. Recovery words are handed to the wipe helpers once they have been
 * shown or used.
 */
#include "window.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "satchel/new_wallet.h"
#include "satchel/paymail_name.h"
#include "wallet/mnemonic.h"
#include "wallet/wipe.h"

namespace satchel {
namespace {

constexpr int kPollMs = 500;

const char* const kTitle = "Satchel";
const char* const kNoRequests = "No app is asking to connect.";
const char* const kWordsTitle = "Your recovery words";
const char* const kWordsText =
    "Write these 12 words down, in order, and keep them somewhere safe.\n"
    "They are the only way to restore this wallet, and Satchel will not show them again.\n\n";
const char* const kNoRandom = "The random number generator failed, so no wallet was created. Try again.";
const char* const kPickWallet = "Select a wallet in the list first, then set its paymail name.";
const char* const kNoWalletToApprove =
    "There is no wallet to approve with. Create or restore a wallet first, then approve.";

// Best effort: overwrite a QString that held recovery words before it goes.
void WipeQString(QString& text) {
    // Writing through the non-const begin() detaches a shared QString first, so it is this
    // object's own buffer that gets overwritten before clear releases it.
    std::fill(text.begin(), text.end(), QChar(u' '));
    text.clear();
}

void Warn(QWidget* parent, const QString& what, const std::string& why) {
    QMessageBox::warning(parent, kTitle, what + "\n\n" + QString::fromStdString(why) + ".");
}

}  // namespace

SatchelWindow::SatchelWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(kTitle);
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel("<b>Wallets</b>", this));
    wallets_ = new QTableWidget(0, 3, this);
    wallets_->setObjectName("wallets");
    wallets_->setHorizontalHeaderLabels({"Name", "Address", "Paymail"});
    wallets_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    wallets_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);  // addresses whole
    wallets_->verticalHeader()->hide();
    wallets_->setSelectionBehavior(QAbstractItemView::SelectRows);
    wallets_->setSelectionMode(QAbstractItemView::SingleSelection);
    wallets_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(wallets_, 1);

    auto* buttons = new QHBoxLayout;
    auto* create = new QPushButton("Create wallet...", this);
    auto* restore = new QPushButton("Restore from words...", this);
    auto* paymail = new QPushButton("Set paymail...", this);
    create->setObjectName("create");
    restore->setObjectName("restore");
    paymail->setObjectName("paymail");
    connect(create, &QPushButton::clicked, this, [this] { CreateNew(); });
    connect(restore, &QPushButton::clicked, this, [this] { Restore(); });
    connect(paymail, &QPushButton::clicked, this, [this] { SetPaymail(); });
    buttons->addWidget(create);
    buttons->addWidget(restore);
    buttons->addWidget(paymail);
    buttons->addStretch();
    layout->addLayout(buttons);

    layout->addWidget(new QLabel("<b>Connect requests</b>", this));
    requests_ = new QVBoxLayout;
    noRequests_ = new QLabel(kNoRequests, this);
    requests_->addWidget(noRequests_);
    layout->addLayout(requests_);

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });
    timer_->start(kPollMs);
    // The first Refresh runs now rather than after 500 ms, so the table is filled when the window
    // first shows.
    Refresh();
}

void SatchelWindow::Refresh() {
    WalletBook book = ReadWalletBook();
    // The table is redrawn only on a change, so the poll does not rebuild its items every tick;
    // the row-count test also redraws when the table and book_ disagree.
    if (book != book_ || wallets_->rowCount() != static_cast<int>(book.wallets.size())) {
        book_ = std::move(book);
        ShowWallets();
        // Each request row's combo box is refilled from the new book, keeping its chosen wallet
        // while that wallet is still listed.
        for (auto& [id, row] : rows_) FillWalletChoice(row.wallet);
    }
    ShowRequests(PendingRequests());
}

void SatchelWindow::BringForward() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void SatchelWindow::ShowWallets() {
    // The selection is read before the items are replaced and is reapplied by id, so it follows a
    // wallet even when that wallet's row moves.
    const std::string selected = SelectedWallet();
    wallets_->setRowCount(static_cast<int>(book_.wallets.size()));
    for (size_t i = 0; i < book_.wallets.size(); ++i) {
        const WalletEntry& w = book_.wallets[i];
        const int row = static_cast<int>(i);
        // The id is stored in UserRole on column 0, where SelectedWallet reads it back; the shown
        // text could repeat between wallets and carries " (active)".
        auto* name = new QTableWidgetItem(QString::fromStdString(w.name) + (w.id == book_.active ? " (active)" : ""));
        name->setData(Qt::UserRole, QString::fromStdString(w.id));
        wallets_->setItem(row, 0, name);
        const std::string shown = w.problem.empty() ? w.address : "not loadable: " + w.problem;
        wallets_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(shown)));
        wallets_->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(w.paymail)));
        if (w.id == selected) wallets_->selectRow(row);
    }
}

void SatchelWindow::FillWalletChoice(QComboBox* box) const {
    // The current wallet id is saved before clear drops the selection; a box with no choice falls
    // back to the active wallet.
    const QString current = box->currentData().toString();
    box->clear();
    for (const WalletEntry& w : book_.wallets) {
        const std::string label = w.paymail.empty() ? w.name : w.name + " - " + w.paymail;
        box->addItem(QString::fromStdString(label), QString::fromStdString(w.id));
    }
    const int keep = box->findData(current.isEmpty() ? QString::fromStdString(book_.active) : current);
    // When neither the old choice nor the active wallet is listed, findData gives -1 and the box
    // stays on its first entry, or stays empty when there are no wallets.
    if (keep >= 0) box->setCurrentIndex(keep);
}

void SatchelWindow::ShowRequests(const std::vector<ConnectRequest>& pending) {
    // Rows whose id is no longer pending are removed first; deleteLater is used because Answer
    // calls this from inside the clicked signal of a button on that very frame.
    for (auto it = rows_.begin(); it != rows_.end();) {
        const bool still =
            std::any_of(pending.begin(), pending.end(), [&](const ConnectRequest& r) { return r.id == it->first; });
        if (still) {
            ++it;
            continue;
        }
        it->second.frame->deleteLater();
        it = rows_.erase(it);
    }
    for (const ConnectRequest& r : pending) {
        // Rows already shown are left untouched, so the wallet chosen in their box is not reset.
        if (rows_.count(r.id)) continue;
        auto* frame = new QFrame(this);
        frame->setObjectName(QString::fromStdString("request-" + r.id));
        frame->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(frame);
        // The request file comes from another program: shown as plain text only.
        auto* app = new QLabel(QString::fromStdString(r.app.empty() ? "An app" : r.app), frame);
        app->setTextFormat(Qt::PlainText);
        QFont bold = app->font();
        bold.setBold(true);
        app->setFont(bold);
        auto* folder = new QLabel(QString::fromStdString("asks to connect from " + r.instance), frame);
        folder->setTextFormat(Qt::PlainText);
        folder->setWordWrap(true);
        auto* wallet = new QComboBox(frame);
        wallet->setObjectName("wallet");
        auto* approve = new QPushButton("Approve", frame);
        auto* deny = new QPushButton("Deny", frame);
        approve->setObjectName("approve");
        deny->setObjectName("deny");
        const std::string id = r.id;
        connect(approve, &QPushButton::clicked, this, [this, id] { Answer(id, true); });
        connect(deny, &QPushButton::clicked, this, [this, id] { Answer(id, false); });
        row->addWidget(app);
        row->addWidget(folder, 1);
        row->addWidget(wallet);
        row->addWidget(approve);
        row->addWidget(deny);
        requests_->addWidget(frame);
        // The combo box is a child of the frame, so deleting the frame also removes the box that
        // rows_ points to.
        rows_[r.id] = {frame, wallet};
        FillWalletChoice(wallet);
    }
    noRequests_->setVisible(rows_.empty());
}

void SatchelWindow::Answer(const std::string& requestId, bool approve) {
    const auto it = rows_.find(requestId);
    // A request no longer in rows_ is ignored, so a click after its row has been removed does
    // nothing.
    if (it == rows_.end()) return;
    base::Result<void> answered;
    if (approve) {
        const std::string walletId = it->second.wallet->currentData().toString().toStdString();
        // An empty id means the box lists no wallets; the request stays pending instead of being
        // answered without one.
        if (walletId.empty()) {
            QMessageBox::warning(this, kTitle, kNoWalletToApprove);
            return;
        }
        answered = ApproveRequest(requestId, walletId);
    } else {
        answered = DenyRequest(requestId);
    }
    if (!answered)
        Warn(this, approve ? "Satchel could not approve this app." : "Satchel could not deny this app.",
             answered.message());
    // Requests are reread at once, so the answered row goes away without waiting for the next
    // tick.
    ShowRequests(PendingRequests());
}

std::string SatchelWindow::SelectedWallet() const {
    const QList<QTableWidgetItem*> selected = wallets_->selectedItems();
    // With row selection every column's item is selected, but only column 0 carries the id, so the
    // others are skipped.
    for (const QTableWidgetItem* item : selected)
        if (item->column() == 0) return item->data(Qt::UserRole).toString().toStdString();
    return {};
}

void SatchelWindow::CreateNew() {
    bool ok = false;
    const QString name = QInputDialog::getText(this, "Create wallet",
                                               "Name of the new wallet (may stay empty):", QLineEdit::Normal, {}, &ok);
    if (!ok) return;
    std::string words = wallet::NewMnemonic();
    if (words.empty()) {
        QMessageBox::critical(this, kTitle, kNoRandom);
        return;
    }
    const NewWallet made = CreateWallet(name.trimmed().toStdString(), words);
    if (!made.error.empty()) {
        // The words are wiped on the error path too, before the warning waits on the user.
        wallet::WipeString(words);
        Warn(this, "Satchel could not create the wallet.", made.error);
        return;
    }
    // Shown once, because this is the only moment the person can write them down.
    QString text = QString(kWordsText) + QString::fromStdString(words);
    // The std::string copy is wiped before the dialog blocks, which leaves only the QString, and
    // WipeQString clears that afterwards.
    wallet::WipeString(words);
    QMessageBox::information(this, kWordsTitle, text);
    WipeQString(text);
    Refresh();
}

void SatchelWindow::Restore() {
    bool ok = false;
    QString words = QInputDialog::getMultiLineText(this, "Restore from words",
                                                   "The wallet's 12 recovery words, in order:", {}, &ok);
    if (!ok) {
        WipeQString(words);
        return;
    }
    const QString name = QInputDialog::getText(
        this, "Restore from words", "Name of the restored wallet (may stay empty):", QLineEdit::Normal, {}, &ok);
    // The name dialog has already run; the words now move into one std::string that is wiped
    // whether or not the name was confirmed.
    std::string text = words.toStdString();
    WipeQString(words);
    NewWallet made;
    if (ok) made = CreateWallet(name.trimmed().toStdString(), text);
    wallet::WipeString(text);
    if (!ok) return;
    if (!made.error.empty()) {
        Warn(this, "Satchel could not restore the wallet.", made.error);
        return;
    }
    Refresh();
}

void SatchelWindow::SetPaymail() {
    std::string id = SelectedWallet();
    // With no selection, a single wallet is taken as the one meant; with several wallets, the user
    // must pick one.
    if (id.empty() && book_.wallets.size() == 1) id = book_.wallets[0].id;
    if (id.empty()) {
        QMessageBox::information(this, kTitle, kPickWallet);
        return;
    }
    // The prompt names the wallet by its name, and falls back to the id if the book no longer
    // lists it.
    std::string name = id;
    for (const WalletEntry& w : book_.wallets)
        if (w.id == id) name = w.name;
    bool ok = false;
    const QString alias = QInputDialog::getText(
        this, "Set paymail", QString::fromStdString("Paymail name for " + name + " (letters, numbers, _ - .):"),
        QLineEdit::Normal, {}, &ok);
    if (!ok) return;
    // The alias is passed as typed; SetWalletPaymail puts it into registry form or refuses it, and
    // its refusals reach the user through Warn.
    if (const base::Result<void> set = SetWalletPaymail(id, alias.toStdString()); !set) {
        Warn(this, "Satchel could not set the paymail name.", set.message());
        return;
    }
    Refresh();
}

}  // namespace satchel
