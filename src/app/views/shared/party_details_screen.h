#pragma once

#include "components/list_table_model.h"
#include "models/bill_draft.h"
#include "models/party_bill_line.h"
#include "models/party_payment.h"
#include "models/party_statement.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class ChangeNotifier;
class DataTableWrapper;
class PartyStatement;
class QGridLayout;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class StatCard;
class StatusPill;

// A statement line and whether it is the first (topmost) line of its bill, which alone shows the bill's
// paid amount, balance and status.
struct StatementLine final
{
    PartyBillLine line;
    bool firstOfBill = true;
};

// What a buyer's and a seller's details screen share: the identity card, the tiles, and the Overview,
// lines and Payments tabs over the party's statement, read a page at a time as the tables scroll.
class PartyDetailsScreen : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PartyDetailsScreen)

public:
    using Navigate = std::function<void(const QString &)>;

    struct Texts
    {
        QString header, back, notFound, listRoute, linesTab, linesHeading, noLines, noPayments, noPending,
            lineSaved, lineFailed, billSaved, billFailed;
        QStringList tiles;           // four titles
        QStringList financialTitles; // three rows of the summary
    };
    struct Identity
    {
        QString name;
        std::optional<QString> phone, email, address, gstNumber;
        bool active = true;
    };

    enum Tab
    {
        Overview,
        Lines,
        Payments
    };

    StatCard *tile(int index) const { return m_tiles.at(static_cast<std::size_t>(index)); }
    QTabWidget *tabs() const { return m_tabs; }
    VectorTableModel<StatementLine> &linesModel() const { return *m_linesModel; }
    VectorTableModel<PartyPayment> &paymentsModel() const { return *m_paymentsModel; }
    DataTableWrapper *linesTable() const { return m_linesTable; }
    // The text shown instead of the content: the load error, or "... not found"; empty with content.
    QString bodyMessage() const;
    QString summaryValue(const QString &row) const;
    QString netPaidText() const;
    QString pendingText() const;
    QStringList recentChangeTexts() const;

    // The row actions, as their buttons do. Each opens its dialog over the window.
    void editLine(int row);
    void editPayment(int row);
    void addPayment();
    void addBill();

    // The last brief message shown, and whether it was an error.
    QString lastMessage() const { return m_lastMessage; }
    bool lastMessageWasError() const { return m_lastWasError; }

protected:
    PartyDetailsScreen(BillType type, std::optional<std::int64_t> partyId, Navigate onNavigate, Texts texts,
                       QWidget *parent);

    // Connects the controller once the subclass has made it.
    void attach(ChangeNotifier *controller);

    virtual std::optional<Identity> identity() const = 0;
    virtual PartyStatement &statement() const = 0;
    virtual bool isLoading() const = 0;
    virtual QString loadError() const = 0;
    virtual QString error() const = 0;
    virtual void reload() = 0;
    virtual bool updateLine(std::int64_t lineId, double unitQty, double kgPerUnit, double price) = 0;
    virtual bool recordBill(const TransactionResult &result) = 0;
    // What a subclass shows beyond the common parts; called on every redraw with content.
    virtual void redrawExtras() {}

    // Where the subclass puts its own parts: above the summary rows, and above the lines table.
    QVBoxLayout *financialExtras() const { return m_financialExtras; }
    QVBoxLayout *linesExtras() const { return m_linesExtras; }
    std::optional<std::int64_t> partyId() const { return m_partyId; }
    void showMessage(const QString &text, bool error);

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildOverview();
    QWidget *buildLines();
    QWidget *buildPayments();
    void redraw();
    void restartPages();
    void showPayments();
    void placeTiles();
    void leave();

    BillType m_type;
    std::optional<std::int64_t> m_partyId;
    Navigate m_onNavigate;
    Texts m_texts;
    ChangeNotifier *m_controller = nullptr;
    QStackedWidget *m_pages;
    QLabel *m_message;
    QLabel *m_initial;
    QLabel *m_name;
    QLabel *m_phone;
    QLabel *m_email;
    QLabel *m_status;
    QGridLayout *m_tileGrid;
    std::vector<StatCard *> m_tiles;
    QTabWidget *m_tabs;
    std::vector<QLabel *> m_info;
    std::vector<QLabel *> m_financial;
    QVBoxLayout *m_financialExtras;
    QVBoxLayout *m_changes;
    QVBoxLayout *m_linesExtras;
    QStackedWidget *m_linesArea;
    VectorTableModel<StatementLine> *m_linesModel;
    DataTableWrapper *m_linesTable;
    QStackedWidget *m_paymentsArea;
    VectorTableModel<PartyPayment> *m_paymentsModel;
    QLabel *m_netPaid;
    QLabel *m_pending;
    int m_seenVersion = -1;
    int m_paymentsVersion = -1;
    bool m_loaded = false;
    bool m_oneRow = true;
    QString m_lastMessage;
    bool m_lastWasError = false;
};
