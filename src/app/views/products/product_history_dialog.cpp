/*
 * Shows one party's history with one product in an overlay dialog: a spinner while loading, a
 * message label when there are no rows or an error occurs, otherwise a table. The constructor
 * builds the columns, a three-page stack (spinner, message label, table) and a Close button, then
 * queues load on the event loop. load asks the controller for supplier or buyer history, depending
 * on the party. It then copies the controller's rows into the table model and picks the page.
 * isEmptyShown reports whether the message page is up, which covers both the no-rows and the error
 * case.
 */
#include "views/products/product_history_dialog.h"

#include "components/app_theme.h"
#include "components/busy_spinner.h"
#include "components/data_table_wrapper.h"
#include "controllers/product_controller.h"
#include "format/date_text.h"
#include "format/money.h"
#include "format/number_text.h"
#include "models/product_history_row.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Model = VectorTableModel<ProductHistoryRow>;

QString rupees(double value)
{
    // Puts the rupee sign before the value, formatted with exactly two decimals.
    return QStringLiteral("\u20B9") + formatFixed(value, 2);
}

QString dayText(const QString &stored)
{
    // A stored date that dayOf cannot read is shown as today's date rather than left blank.
    return date_text::dashed(date_text::dayOf(stored).value_or(QDate::currentDate()));
}

QString quantityText(const ProductHistoryRow &r, bool packs)
{
    const QString total = plainNumberText(r.quantity) + QLatin1Char(' ') + r.unit;
    // The pack breakdown appears only when packs is set and the row has more than one unit or a
    // positive weight per unit; otherwise only the total, such as "12 KG", is returned.
    if (!packs || !(r.unitQty > 1 || r.kgPerUnit > 0))
        return total;
    const double perPack = r.kgPerUnit;
    // A unit count of zero or less is shown as one pack. Example: unitQty 4, kgPerUnit 25,
    // quantity 100 and unit KG give "4 × 25 KG" on one line and "Total = 100 KG" on the next.
    const double count = r.unitQty > 0 ? r.unitQty : 1;
    return plainNumberText(count) + QStringLiteral(" \u00D7 ") + plainNumberText(perPack) +
           QStringLiteral(" KG\n") + QStringLiteral("Total = ") + total;
}

} // namespace

// The title is party name, a dash and product name, followed by Supply History for sellers or
// Purchase History for buyers. The width is the window width less 80, held between 720 and 1200: a
// 1000 px window gives 920, a 700 px one 720, a 1400 px one 1200.
ProductHistoryDialog::ProductHistoryDialog(QWidget *anchor, ProductController &controller, Party party,
                                           std::int64_t partyId, const QString &partyName,
                                           std::int64_t productId, const QString &productName, QString from,
                                           QString to)
    : OverlayDialog(anchor,
                    partyName + QStringLiteral(" \u2014 ") + productName +
                        (party == Party::Seller ? QStringLiteral(" Supply History")
                                                : QStringLiteral(" Purchase History")),
                    std::min(1200, std::max(720, anchor->window()->width() - 80)), true)
    , m_controller(controller)
    , m_party(party)
    , m_partyId(partyId)
    , m_productId(productId)
    , m_productName(productName)
    , m_from(std::move(from))
    , m_to(std::move(to))
    , m_pages(new QStackedWidget(card()))
    , m_table(nullptr)
{
    setObjectName(QStringLiteral("ProductHistoryDialog"));
    setMaximumHeightShare(0.8);
    const auto text = [](QString t) { return TableCell{std::move(t), {}, {}, {}}; };
    // Only seller rows get the pack breakdown in the Quantity column.
    const bool packs = party == Party::Seller;
    std::vector<Model::Column> columns = {
        {{QStringLiteral("Date"), CellStyle::Plain, 110},
         [=](const ProductHistoryRow &r) { return text(dayText(r.date)); }},
        {{QStringLiteral("Product"), CellStyle::Strong, 160, true},
         [=, this](const ProductHistoryRow &) { return text(m_productName); }},
        {{QStringLiteral("Quantity"), CellStyle::Plain, 170},
         [=](const ProductHistoryRow &r) { return text(quantityText(r, packs)); }},
        {{QStringLiteral("Rate"), CellStyle::Plain, 120, false, Qt::AlignRight},
         [=](const ProductHistoryRow &r) { return text(rupees(r.rate) + QLatin1Char('/') + r.unit); }},
        {{QStringLiteral("Total Amount"), CellStyle::Plain, 130, false, Qt::AlignRight},
         [=](const ProductHistoryRow &r) { return text(rupees(r.billTotal)); }},
        {{QStringLiteral("Paid"), CellStyle::Plain, 120, false, Qt::AlignRight},
         [=](const ProductHistoryRow &r) { return text(rupees(r.paid)); }},
        {{QStringLiteral("Pending"), CellStyle::Plain, 120, false, Qt::AlignRight},
         [=](const ProductHistoryRow &r) { return text(rupees(r.balance)); }},
        {{QStringLiteral("Status"), CellStyle::Pill, 110},
         [](const ProductHistoryRow &r) {
             // Status is compared upper-cased, so paid or partial match in any case; any other
             // value, empty included, gets the error colour.
             const QString status = r.status.toUpper();
             const QColor color = status == QLatin1String("PAID")      ? AppTheme::success()
                                  : status == QLatin1String("PARTIAL") ? AppTheme::warningText()
                                                                       : AppTheme::errorStrong();
             return TableCell{status, color, {}, {}};
         }},
    };
    // load later fills this model by casting the table's model back to this same Model type, so
    // the two must stay the same type.
    m_table = new DataTableWrapper(new Model(std::move(columns)));
    m_table->fitRows(8);

    auto *loading = new QWidget();
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new BusySpinner(32, AppTheme::primary(), loading), 0, Qt::AlignCenter);
    auto *empty = new QLabel(QStringLiteral("No history found."));
    empty->setObjectName(QStringLiteral("noHistory"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setMinimumHeight(120);
    empty->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(AppTheme::mutedText().name()));
    // Pages are addressed by index elsewhere, so this order matters: 0 spinner, 1 message label, 2
    // table.
    m_pages->addWidget(loading);
    m_pages->addWidget(empty);
    m_pages->addWidget(m_table);
    body()->addWidget(m_pages);
    connect(addButton(QStringLiteral("Close"), QStringLiteral("close"), true), &QPushButton::clicked, this,
            &OverlayDialog::reject);
    // Right after it is first shown.
    QTimer::singleShot(0, this, &ProductHistoryDialog::load);
}

void ProductHistoryDialog::load()
{
    // The spinner page goes up before the controller is asked to load for the chosen party,
    // product and dates.
    m_pages->setCurrentIndex(0);
    if (m_party == Party::Seller)
        m_controller.loadSupplierProductHistory(m_productId, m_partyId, m_from, m_to);
    else
        m_controller.loadBuyerProductHistory(m_productId, m_partyId, m_from, m_to);
    // The rows are read from the controller right after the load call, so the table shows whatever
    // history the controller holds once that call has returned.
    const auto &rows =
        m_party == Party::Seller ? m_controller.supplierHistory() : m_controller.buyerHistory();
    static_cast<Model *>(m_table->model())->setRows(rows);
    // The message page doubles as the error display: it shows the controller's error when there is
    // one, else the no-history text.
    auto *empty = static_cast<QLabel *>(m_pages->widget(1));
    empty->setText(m_controller.error().isEmpty() ? QStringLiteral("No history found.")
                                                  : m_controller.error());
    // An error wins over rows: with any error the message page is shown even if rows came back.
    m_pages->setCurrentIndex(rows.empty() || !m_controller.error().isEmpty() ? 1 : 2);
    place();
}

bool ProductHistoryDialog::isEmptyShown() const
{
    // True for both the no-history and the error case, since both use page 1.
    return m_pages->currentIndex() == 1;
}
