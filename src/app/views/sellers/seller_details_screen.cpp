/*
 * Supplies the seller-specific parts of the shared party details screen. The constructor gives the
 * base the purchase bill type, the seller wording from sellerTexts and a SellerController it owns,
 * then adds two extras. One is a bulk amount block with an edit icon in the financial area. The
 * other is a summary of the seller's assigned products in the lines area. The data hooks forward
 * to the controller. redrawExtras computes the bulk figures from the selected seller and the
 * statement total. editBulkAmount runs BulkAmountDialog, which checks the amount and passes it
 * back to updateBulkAmount, and a toast then reports the outcome.
 */
#include "views/sellers/seller_details_screen.h"

#include "components/app_theme.h"
#include "components/input_field.h"
#include "components/material_icon.h"
#include "components/overlay_dialog.h"
#include "components/toast.h"
#include "controllers/seller_controller.h"
#include "core/routes.h"
#include "format/number_text.h"
#include "views/shared/entry_widgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The seller wording for the base screen. tiles holds four captions, while financialTitles holds
// three because it has no "Transactions" entry.
PartyDetailsScreen::Texts sellerTexts()
{
    PartyDetailsScreen::Texts t;
    t.header = QStringLiteral("Seller Details");
    t.back = QStringLiteral("Back to Sellers");
    t.notFound = QStringLiteral("Seller not found");
    t.listRoute = routes::sellers;
    t.linesTab = QStringLiteral("Products Supplied");
    t.linesHeading = QStringLiteral("Products Supplied");
    t.noLines = QStringLiteral("No purchase transactions recorded yet for this supplier.");
    t.noPayments = QStringLiteral("No payments recorded for this seller.");
    t.noPending = QStringLiteral("There are no pending invoices for this seller.");
    t.lineFailed = QStringLiteral("Failed to update product.");
    t.billSaved = QStringLiteral("Purchase saved successfully");
    t.billFailed = QStringLiteral("Failed to save purchase. Please try again.");
    t.tiles = {QStringLiteral("Total Purchases"), QStringLiteral("Paid"), QStringLiteral("Pending"),
               QStringLiteral("Transactions")};
    t.financialTitles = {QStringLiteral("Total Purchases"), QStringLiteral("Paid"),
                         QStringLiteral("Pending")};
    return t;
}

// "Edit Bulk Amount": one amount, checked before it is handed on.
class BulkAmountDialog final : public OverlayDialog
{
public:
    // The edit starts with the current amount as plain number text. onSave is called only from
    // submit, after the text passes every check.
    BulkAmountDialog(QWidget *anchor, double amount, std::function<void(double)> onSave)
        : OverlayDialog(anchor, QStringLiteral("Edit Bulk Amount"), 420, false)
        , m_edit(new QLineEdit(plainNumberText(amount)))
        , m_onSave(std::move(onSave))
    {
        setObjectName(QStringLiteral("BulkAmountDialog"));
        m_edit->setObjectName(QStringLiteral("bulkAmount"));
        m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // The field takes m_edit as its input widget, so its problem line shows under the amount.
        m_field = new InputField(QStringLiteral("Bulk Amount (\u20B9)"), m_edit, {}, card());
        body()->addWidget(m_field);
        auto *cancel = addButton(QStringLiteral("Cancel"), QStringLiteral("cancel"), false);
        connect(cancel, &QPushButton::clicked, this, &OverlayDialog::reject);
        auto *save = addButton(QStringLiteral("Save Changes"), QStringLiteral("save"), true);
        connect(save, &QPushButton::clicked, this, [this] { submit(); });
        connect(m_edit, &QLineEdit::returnPressed, this, [this] { submit(); });
    }

private:
    // The checks run in order: empty text, then text that is not a number, then a negative value.
    // Only the first failure is shown. For example, "-5" reads as a number and gets the negative
    // message, while "0" passes. An empty problem string clears an earlier message.
    void submit()
    {
        const NumberReading reading = readNumber(m_edit->text());
        QString problem;
        if (reading.status == NumberReading::Status::Empty)
            problem = QStringLiteral("Please enter an amount");
        else if (!reading.isNumber())
            problem = QStringLiteral("Invalid number");
        else if (reading.value < 0)
            problem = QStringLiteral("Bulk amount cannot be negative.");
        m_field->setProblem(problem);
        if (!problem.isEmpty())
            return;
        // The callback and value are copied to locals before accept(), so the save call uses
        // nothing from the dialog after it has closed.
        const auto onSave = m_onSave;
        const double value = reading.value;
        accept();
        onSave(value);
    }

    QLineEdit *m_edit;
    InputField *m_field = nullptr;
    std::function<void(double)> m_onSave;
};

} // namespace

// Both extras are built and added before attach() hands the controller to the base screen.
SellerDetailsScreen::SellerDetailsScreen(std::optional<std::int64_t> sellerId, Navigate onNavigate,
                                         QWidget *parent)
    : PartyDetailsScreen(BillType::Purchase, sellerId, std::move(onNavigate), sellerTexts(), parent)
    , m_controller(new SellerController(this))
{
    auto *grid = new QGridLayout();
    grid->setVerticalSpacing(8);
    int row = 0;
    // There are three label/value rows. Each value label is named after its title, and m_bulk
    // keeps them in the order bulk, used, remaining, which is the order bulkText indexes.
    for (const char *title : {"Bulk Amount", "Used Amount", "Remaining Amount"}) {
        grid->addWidget(entry_widgets::text(QString::fromLatin1(title), 13, 500, AppTheme::mutedText()), row,
                        0);
        QLabel *value = entry_widgets::text({}, 13, 600);
        value->setObjectName(QString::fromLatin1(title));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, row, 1);
        m_bulk.push_back(value);
        ++row;
    }
    auto *edit = new QToolButton();
    edit->setObjectName(QStringLiteral("editBulkAmount"));
    edit->setToolTip(QStringLiteral("Edit Bulk Amount"));
    edit->setCursor(Qt::PointingHandCursor);
    edit->setIcon(material_icon::icon(QStringLiteral("edit"), AppTheme::primary(), 16));
    edit->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(edit, &QToolButton::clicked, this, &SellerDetailsScreen::editBulkAmount);
    // The edit icon sits in row 0, column 2, beside the Bulk Amount value.
    grid->addWidget(edit, 0, 2);
    financialExtras()->addLayout(grid);
    auto *divider = new QFrame();
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::border().name()));
    financialExtras()->addWidget(divider);

    m_assigned = entry_widgets::text({}, 13, 500, AppTheme::mutedText());
    m_assigned->setObjectName(QStringLiteral("assignedProducts"));
    m_assigned->setWordWrap(true);
    m_chips = entry_widgets::text({}, 12, 600, AppTheme::primary());
    m_chips->setObjectName(QStringLiteral("productChips"));
    m_chips->setWordWrap(true);
    linesExtras()->addWidget(m_assigned);
    linesExtras()->addWidget(m_chips);
    attach(m_controller);
}

// Returns nothing while no seller is selected, for example before the load or after a failed
// lookup.
std::optional<PartyDetailsScreen::Identity> SellerDetailsScreen::identity() const
{
    const auto &seller = m_controller->selectedSeller();
    if (!seller)
        return std::nullopt;
    return Identity{seller->name,    seller->phone,     seller->email,
                    seller->address, seller->gstNumber, seller->isActive};
}

PartyStatement &SellerDetailsScreen::statement() const
{
    return m_controller->statement();
}

bool SellerDetailsScreen::isLoading() const
{
    return m_controller->isLoading();
}

QString SellerDetailsScreen::loadError() const
{
    return m_controller->loadError();
}

QString SellerDetailsScreen::error() const
{
    return m_controller->error();
}

// Does nothing without a party id. Purchases are loaded only if getSeller left a seller selected,
// so an unknown id never triggers a purchase load.
void SellerDetailsScreen::reload()
{
    if (!partyId())
        return;
    m_controller->getSeller(*partyId());
    if (m_controller->selectedSeller())
        m_controller->loadSellerPurchases(*partyId());
}

bool SellerDetailsScreen::updateLine(std::int64_t lineId, double unitQty, double kgPerUnit, double price)
{
    return m_controller->updatePurchaseItem(lineId, unitQty, kgPerUnit, price);
}

bool SellerDetailsScreen::recordBill(const TransactionResult &result)
{
    return m_controller->recordPurchase(result);
}

// Without a selected seller the bulk amount counts as 0. Remaining is bulk minus the statement
// total and can go negative: a bulk of 10000 with purchases of 12500 shows -2500.
void SellerDetailsScreen::redrawExtras()
{
    const auto &seller = m_controller->selectedSeller();
    const double bulk = seller ? seller->bulkAmount : 0.0;
    const double used = statement().totals().total;
    m_bulk[0]->setText(entry_widgets::rupees(bulk));
    m_bulk[1]->setText(entry_widgets::rupees(used));
    m_bulk[2]->setText(entry_widgets::rupees(bulk - used));
    const auto &products = m_controller->assignedProducts();
    // With no assigned products a hint is shown and the chips are cleared, so chips from an
    // earlier seller do not stay on screen.
    if (products.empty()) {
        m_assigned->setText(
            QStringLiteral("No products selected yet. Edit supplier to select supplied products "
                           "from product menu."));
        m_chips->clear();
        return;
    }
    m_assigned->setText(
        QStringLiteral("Assigned Products: %1 product(s) selected from product menu").arg(products.size()));
    // A long list would push the purchases out of their tab: the first few, then how many more.
    constexpr std::size_t kShown = 8;
    QStringList chips;
    // With 11 products, the first 8 become "name (unit)" chips joined by a middle dot, followed by
    // "and 3 more".
    for (std::size_t i = 0; i < products.size() && i < kShown; ++i)
        chips << products[i].name + QStringLiteral(" (") + products[i].unit + u')';
    QString text = chips.join(QStringLiteral("   \u00B7   "));
    if (products.size() > kShown)
        text += QStringLiteral("   and %1 more").arg(products.size() - kShown);
    m_chips->setText(text);
}

// Does nothing when no seller is selected, because the dialog needs that seller's current bulk
// amount.
void SellerDetailsScreen::editBulkAmount()
{
    const auto &seller = m_controller->selectedSeller();
    if (!seller)
        return;
    // The dialog can outlive the screen, so the callback checks this guard and returns if the
    // screen is already gone.
    QPointer<SellerDetailsScreen> self(this);
    auto *dialog = new BulkAmountDialog(this, seller->bulkAmount, [self](double amount) {
        if (!self)
            return;
        // An accepted amount goes to the controller, and its result picks the success or error
        // toast.
        if (self->m_controller->updateBulkAmount(amount))
            self->showMessage(QStringLiteral("Bulk amount updated successfully."), false);
        else
            self->showMessage(QStringLiteral("Failed to update bulk amount."), true);
    });
    dialog->open();
}

// at() throws for any row outside 0 to 2.
QString SellerDetailsScreen::bulkText(int row) const
{
    return m_bulk.at(static_cast<std::size_t>(row))->text();
}

QString SellerDetailsScreen::assignedText() const
{
    return m_assigned->text();
}
