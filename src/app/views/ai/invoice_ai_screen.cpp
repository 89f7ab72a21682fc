/*
 * Lets the user pick an invoice or document file, reads it asynchronously through
 * DocumentExtractionService, and shows the result in an editable review card with header fields,
 * one row per line item and a totals block, plus an audit card for errors and warnings. The
 * control path is selectFile, then extract, then fillReview, which calls buildLines and
 * revalidate. Every later edit goes through recalculate and revalidate. These write the field
 * values back into m_data, rematch the vendor, call the service's validate and redraw the audit
 * card. m_data is the single shared state: m_lines[i] always mirrors m_data->items[i], and
 * m_extracting and m_saving stop a second extraction or post from starting while one is running.
 * confirmAndSave checks the data, asks for confirmation and then calls save, which posts the
 * invoice and moves to the purchases route.
 */
#include "views/ai/invoice_ai_screen.h"

#include "components/app_header.h"
#include "components/app_theme.h"
#include "components/busy_spinner.h"
#include "components/material_icon.h"
#include "components/message_box.h"
#include "components/page_header.h"
#include "components/toast.h"
#include "core/routes.h"
#include "database/database_helper.h"
#include "services/ai/ai_settings_service.h"
#include "services/ai/invoice/document_extraction_service.h"
#include "services/ai/models/ai_provider_type.h"
#include "services/platform/file_selector_service.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using namespace ai_parts;

namespace {

// Fixed two decimals with no digit grouping, so 1234.5 becomes "1234.50". The result is both shown
// and parsed back by readField.
QString two(double value)
{
    return QString::number(value, 'f', 2);
}

// Parses a typed amount. Commas are stripped anywhere in the text, so "1,234.50" gives 1234.5 and
// "1,2,3" gives 123. Empty, non-numeric or non-finite text gives nullopt, and callers then keep
// their previous value or fall back to zero.
std::optional<double> readField(const QString &text)
{
    bool ok = false;
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Takes whichever separator comes last, so both Windows and POSIX paths work: "C:\docs/inv.pdf"
// gives "inv.pdf". With no separator, both searches return -1, cut + 1 is 0 and the whole string
// comes back.
QString fileNameOf(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

// The object name is shared by every widget of the same kind, for example each line's quantity
// field is "lineQuantity". It names the role, not one particular row.
QLineEdit *field(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMinimumHeight(34);
    return edit;
}

// Puts the caption above the control with zero margins, so the boxes line up as cells of the
// header grid. The control is reparented into the new box by the layout.
QWidget *labelled(const QString &caption, QWidget *control, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(label(caption, 12, 600, AppTheme::mutedText(), box));
    column->addWidget(control);
    return box;
}

// The disabled rule gives a greyed background. m_post relies on it while posting and m_select
// relies on it while extracting.
QPushButton *filledButton(const QString &text, const QColor &color, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(38);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 0 18px; "
                       "font-weight: 700; } QPushButton:disabled { background: %2; }")
            .arg(color.name(), AppTheme::primaryMuted().name()));
    return b;
}

} // namespace

// Reports cloud OCR only when the settings say the cloud provider is verified. An unverified cloud
// setup therefore still shows the local label.
QString InvoiceAiScreen::modeLabel()
{
    const AiSettingsService &s = AiSettingsService::instance();
    if (s.isCloudVerified())
        return ai_provider::displayName(s.currentProvider()) + QStringLiteral(" Cloud OCR");
    return QStringLiteral("Local Deterministic OCR");
}

// Builds the page from top to bottom inside a scroll area. The progress row, the audit card and
// the review card all start hidden and are later shown by setExtracting and redrawAudit.
InvoiceAiScreen::InvoiceAiScreen(Navigate onNavigate, QWidget *parent)
    : QWidget(parent)
    , m_onNavigate(std::move(onNavigate))
{
    setObjectName(QStringLiteral("InvoiceAiScreen"));
    // Without this attribute a plain QWidget subclass does not paint the background set by its
    // stylesheet.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#InvoiceAiScreen, QWidget#invoiceContent { background: %1; }")
                      .arg(AppTheme::background().name()));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new AppHeader(QStringLiteral("AI Invoice & Document Reader"), m_onNavigate, this));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Created without a parent because QScrollArea::setWidget takes ownership of it.
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("invoiceContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(28, 20, 28, 28);
    column->setSpacing(14);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Page header and mode chip.
    auto *trailing = new QWidget();
    auto *tr = new QHBoxLayout(trailing);
    tr->setContentsMargins(0, 0, 0, 0);
    // Starts empty. redrawMode, called at the end of the constructor, fills in the text and
    // colours.
    m_modeChip = chip(QString(), AppTheme::primary(), AppTheme::primarySoft(), trailing);
    m_modeChip->setObjectName(QStringLiteral("modeChip"));
    tr->addWidget(m_modeChip);
    PageHeader::Options header;
    header.trailing = trailing;
    column->addWidget(
        new PageHeader(QStringLiteral("AI Invoice & Document Reader"),
                       QStringLiteral("Automated invoice OCR, supplier reconciliation, mathematical "
                                      "verification & review workflow"),
                       header, content));

    // Upload card.
    QFrame *upload = card(content);
    upload->setObjectName(QStringLiteral("uploadCard"));
    auto *ur = new QHBoxLayout(upload);
    ur->setContentsMargins(20, 18, 20, 18);
    ur->setSpacing(16);
    ur->addWidget(material_icon::label(QStringLiteral("upload_file"), 40, AppTheme::primary(), upload));
    auto *uc = new QVBoxLayout();
    uc->setSpacing(4);
    uc->addWidget(
        label(QStringLiteral("Upload Purchase Invoice or Document"), 16, 700, AppTheme::text(), upload));
    uc->addWidget(
        label(QStringLiteral("Supports PDF, PNG, JPG, JPEG, TXT, CSV or JSON invoice files. PDFs and "
                             "images are read on this computer unless a verified cloud provider is set."),
              12, 400, AppTheme::mutedText(), upload, true));
    // Hidden until extract has a path to report.
    m_selected = label(QString(), 12, 600, AppTheme::primary(), upload);
    m_selected->setObjectName(QStringLiteral("selectedFile"));
    m_selected->hide();
    uc->addWidget(m_selected);
    ur->addLayout(uc, 1);
    m_select = filledButton(QStringLiteral("Select Invoice File"), AppTheme::primary(), upload);
    m_select->setObjectName(QStringLiteral("selectFile"));
    // The returned task is discarded. The coroutine runs on by itself, and its own guards stop it
    // from starting twice.
    connect(m_select, &QPushButton::clicked, this, [this] { selectFile(); });
    ur->addWidget(m_select);
    column->addWidget(upload);

    // Progress.
    m_progress = new QWidget(content);
    auto *pr = new QHBoxLayout(m_progress);
    pr->setContentsMargins(4, 0, 0, 0);
    pr->addWidget(new BusySpinner(18, AppTheme::primary(), m_progress));
    pr->addWidget(label(QStringLiteral("Extracting line items, tax, and supplier details..."), 13, 500,
                        AppTheme::mutedText(), m_progress));
    pr->addStretch(1);
    m_progress->hide();
    column->addWidget(m_progress);

    // Audit card.
    m_audit = new QFrame(content);
    m_audit->setObjectName(QStringLiteral("auditCard"));
    m_auditColumn = new QVBoxLayout(m_audit);
    m_auditColumn->setContentsMargins(18, 14, 18, 14);
    m_auditColumn->setSpacing(4);
    m_audit->hide();
    column->addWidget(m_audit);

    // Review card.
    m_review = card(content);
    m_review->setObjectName(QStringLiteral("reviewCard"));
    auto *rc = new QVBoxLayout(m_review);
    rc->setContentsMargins(20, 18, 20, 18);
    rc->setSpacing(12);
    auto *titleRow = new QHBoxLayout();
    titleRow->addWidget(
        label(QStringLiteral("Review Extracted Invoice Information"), 16, 700, AppTheme::text(), m_review));
    titleRow->addStretch(1);
    m_source = label(QString(), 12, 500, AppTheme::mutedText(), m_review);
    m_source->setObjectName(QStringLiteral("readSource"));
    titleRow->addWidget(m_source);
    m_confidence = chip(QString(), AppTheme::success(), AppTheme::successSoft(), m_review);
    m_confidence->setObjectName(QStringLiteral("confidence"));
    titleRow->addWidget(m_confidence);
    rc->addLayout(titleRow);

    auto *head = new QGridLayout();
    head->setHorizontalSpacing(14);
    head->setVerticalSpacing(10);
    m_supplier = field(QStringLiteral("supplier"), m_review);
    // Text and visibility are set in revalidate. The button appears only while a seller suggestion
    // is still pending.
    m_useSuggestion = new QPushButton(m_review);
    m_useSuggestion->setObjectName(QStringLiteral("useSuggestedSeller"));
    m_useSuggestion->setFlat(true);
    m_useSuggestion->setCursor(Qt::PointingHandCursor);
    m_useSuggestion->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600; border: none; text-align: left;")
            .arg(AppTheme::primary().name()));
    auto *supplierBox = new QWidget(m_review);
    auto *sb = new QVBoxLayout(supplierBox);
    sb->setContentsMargins(0, 0, 0, 0);
    sb->setSpacing(2);
    sb->addWidget(labelled(QStringLiteral("Supplier / Vendor Name"), m_supplier, supplierBox));
    sb->addWidget(m_useSuggestion);
    // fillReview shows this label only when the extraction found a GSTIN.
    m_gstin = label(QString(), 12, 500, AppTheme::mutedText(), m_review);
    m_gstin->setObjectName(QStringLiteral("gstin"));
    sb->addWidget(m_gstin);
    m_number = field(QStringLiteral("invoiceNumber"), m_review);
    m_date = field(QStringLiteral("invoiceDate"), m_review);
    m_date->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    m_dueDate = field(QStringLiteral("dueDate"), m_review);
    m_dueDate->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    head->addWidget(supplierBox, 0, 0, Qt::AlignTop);
    head->addWidget(labelled(QStringLiteral("Invoice Number"), m_number, m_review), 0, 1, Qt::AlignTop);
    head->addWidget(labelled(QStringLiteral("Invoice Date (YYYY-MM-DD)"), m_date, m_review), 0, 2,
                    Qt::AlignTop);
    head->addWidget(labelled(QStringLiteral("Due Date"), m_dueDate, m_review), 0, 3, Qt::AlignTop);
    head->setColumnStretch(0, 3);
    head->setColumnStretch(1, 2);
    head->setColumnStretch(2, 2);
    head->setColumnStretch(3, 2);
    rc->addLayout(head);
    // setText emits textChanged but not textEdited, so taking the suggestion is picked up by the
    // textChanged connection below. That connection revalidates and clears the suggestion once the
    // name matches it.
    connect(m_useSuggestion, &QPushButton::clicked, this, [this] {
        if (m_data && !m_data->supplierSuggestion.isEmpty())
            m_supplier->setText(m_data->supplierSuggestion);
    });
    // textEdited fires only for user typing, not for programmatic setText in fillReview.
    // fillReview therefore calls revalidate itself after filling the fields.
    connect(m_supplier, &QLineEdit::textEdited, this, [this] { revalidate(); });
    connect(m_number, &QLineEdit::textEdited, this, [this] { revalidate(); });
    connect(m_date, &QLineEdit::textEdited, this, [this] { revalidate(); });
    // Catches programmatic changes such as the suggestion button. fillReview silences this with a
    // QSignalBlocker while it fills the field.
    connect(m_supplier, &QLineEdit::textChanged, this, [this] { revalidate(); });

    rc->addWidget(label(QStringLiteral("Line Items"), 14, 700, AppTheme::text(), m_review));
    auto *lineBox = new QWidget(m_review);
    // Rebuilt from scratch by buildLines for each extraction. Row 0 holds the column captions.
    m_lineGrid = new QGridLayout(lineBox);
    m_lineGrid->setContentsMargins(0, 0, 0, 0);
    m_lineGrid->setHorizontalSpacing(8);
    m_lineGrid->setVerticalSpacing(6);
    rc->addWidget(lineBox);

    // Summary, right-aligned.
    auto *summary = new QGridLayout();
    // The empty stretching column 0 pushes the captions and values into columns 1 and 2 at the
    // right edge.
    summary->setColumnStretch(0, 1);
    summary->setHorizontalSpacing(12);
    // A read-only label, because the subtotal is always the sum of the line totals worked out in
    // recalculate.
    m_subtotal = label(QString(), 13, 600, AppTheme::text(), m_review);
    m_subtotal->setObjectName(QStringLiteral("subtotal"));
    m_discount = field(QStringLiteral("discount"), m_review);
    m_tax = field(QStringLiteral("tax"), m_review);
    m_grandTotal = field(QStringLiteral("grandTotal"), m_review);
    QFont bold = m_grandTotal->font();
    bold.setBold(true);
    m_grandTotal->setFont(bold);
    for (QLineEdit *e : {m_discount, m_tax, m_grandTotal}) {
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(160);
    }
    // Parallel to widgets below. Index 3 is the grand total, whose caption gets weight 700.
    const QStringList captions = {QStringLiteral("Subtotal (₹)"), QStringLiteral("Discount (₹)"),
                                  QStringLiteral("Tax (₹)"), QStringLiteral("Grand Total (₹)")};
    const QList<QWidget *> widgets = {m_subtotal, m_discount, m_tax, m_grandTotal};
    for (int r = 0; r < captions.size(); ++r) {
        QLabel *l = label(captions[r], 13, r == 3 ? 700 : 500, AppTheme::text(), m_review);
        summary->addWidget(l, r, 1, Qt::AlignRight);
        summary->addWidget(widgets[r], r, 2, Qt::AlignRight);
    }
    m_subtotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rc->addLayout(summary);
    // Discount and tax edits recompute everything and overwrite the grand total field with
    // subtotal + tax - discount.
    connect(m_discount, &QLineEdit::textEdited, this, [this] { recalculate(true); });
    connect(m_tax, &QLineEdit::textEdited, this, [this] { recalculate(true); });
    // A direct edit of the grand total is stored without recomputing, so a manual figure stands
    // until the next discount, tax or line edit rewrites it. Unparsable text leaves the last
    // stored total.
    connect(m_grandTotal, &QLineEdit::textEdited, this, [this] {
        if (m_data)
            if (const auto v = readField(m_grandTotal->text()))
                m_data->totalAmount = *v;
    });

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_discard = new QPushButton(QStringLiteral("Discard"), m_review);
    m_discard->setObjectName(QStringLiteral("discard"));
    m_discard->setProperty("secondary", true);
    m_discard->setMinimumHeight(38);
    connect(m_discard, &QPushButton::clicked, this, &InvoiceAiScreen::discard);
    // "&&" shows a literal ampersand, because a single "&" marks a shortcut key.
    m_post = filledButton(QStringLiteral("Confirm && Post to Purchases"), AppTheme::success(), m_review);
    m_post->setObjectName(QStringLiteral("post"));
    connect(m_post, &QPushButton::clicked, this, &InvoiceAiScreen::confirmAndSave);
    buttons->addWidget(m_discard);
    buttons->addWidget(m_post);
    rc->addLayout(buttons);
    m_review->hide();
    column->addWidget(m_review);
    column->addStretch(1);

    // Keeps the mode chip current whenever the AI settings change while the screen is open.
    connect(&AiSettingsService::instance(), &ChangeNotifier::changed, this, &InvoiceAiScreen::redrawMode);
    redrawMode();
}

// The cloud mode uses the success colours and local mode uses the primary colours.
void InvoiceAiScreen::redrawMode()
{
    const bool cloud = AiSettingsService::instance().isCloudVerified();
    m_modeChip->setText(modeLabel());
    m_modeChip->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 4px 10px; "
                       "font-weight: 600;")
            .arg((cloud ? AppTheme::successSoft() : AppTheme::primarySoft()).name(),
                 (cloud ? AppTheme::success() : AppTheme::primary()).name()));
}

// Does nothing while an extraction is running. The QPointer is checked after the file dialog
// returns, because the screen may have been destroyed while the dialog was open. A cancelled
// dialog gives nullopt and also ends here.
QCoro::Task<> InvoiceAiScreen::selectFile()
{
    if (m_extracting)
        co_return;
    QPointer<InvoiceAiScreen> self(this);
    // (Built outside the co_await: GCC cannot take a braced list of literals in a coroutine.)
    const QStringList extensions =
        QString::fromLatin1("pdf png jpg jpeg json txt csv").split(QLatin1Char(' '));
    const std::optional<QString> path =
        co_await platform::FileSelectorService::openFile(QStringLiteral("Invoices & Documents"), extensions);
    if (!self || !path)
        co_return;
    co_await extract(*path);
}

// Takes the path by value so that the coroutine frame owns a copy. A reference could dangle across
// the co_await. The guard repeats selectFile's check because extract can also be called directly.
QCoro::Task<> InvoiceAiScreen::extract(QString path)
{
    if (m_extracting)
        co_return;
    QPointer<InvoiceAiScreen> self(this);
    // Stored before extraction starts. save later passes its file name to the service when
    // posting.
    m_path = path;
    m_selected->setText(QStringLiteral("Selected: ") + fileNameOf(path));
    m_selected->show();
    m_select->setText(QStringLiteral("Change Selected File"));
    // Disables the select button, shows the spinner and hides both the review card and the audit
    // card until extraction finishes.
    setExtracting(true);
    try {
        // Suspends until the service finishes. Any failure arrives as an exception and is caught
        // below.
        ExtractedInvoiceData data = co_await DocumentExtractionService::instance().extractInvoice(path);
        // After the await the widget may be gone. Touching members then would be undefined, so it
        // returns at once.
        if (!self)
            co_return;
        try {
            // Reloaded on each extraction, so the product pickers list the products that are
            // active now. A database failure leaves the pickers with only their first entry.
            m_products = DatabaseHelper::instance().getActiveProductRows();
        } catch (const std::exception &) {
            m_products.clear();
        }
        // Must be set before fillReview, which dereferences m_data without checking it.
        m_data = std::move(data);
        fillReview();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        // A failed extraction keeps any earlier m_data, so setExtracting(false) below shows the
        // previous review again.
        Toast::show(this, QStringLiteral("Document extraction failed: ") + QString::fromUtf8(e.what()),
                    Toast::Kind::Error, 5000);
    }
    // Reached after both success and a caught failure. It is skipped only when the widget was
    // destroyed.
    setExtracting(false);
}

// The review card is shown only once extraction is over and data exists. The audit card is hidden
// during extraction and redrawn from m_data afterwards.
void InvoiceAiScreen::setExtracting(bool extracting)
{
    m_extracting = extracting;
    m_select->setEnabled(!extracting);
    m_progress->setVisible(extracting);
    m_review->setVisible(!extracting && m_data.has_value());
    if (extracting)
        m_audit->hide();
    else
        redrawAudit();
}

// Requires m_data to be set. A confidence of 0.873 rounds to a displayed "87%".
void InvoiceAiScreen::fillReview()
{
    const ExtractedInvoiceData &d = *m_data;
    m_confidence->setText(QStringLiteral("Confidence: %1%").arg(std::lround(d.confidence * 100)));
    m_source->setText(QStringLiteral("Read by: ") + d.source);
    // Blocks m_supplier's signals until this function returns, so its textChanged handler does not
    // revalidate half-filled data. revalidate is called once at the end instead.
    const QSignalBlocker b1(m_supplier);
    m_supplier->setText(d.supplierName);
    m_gstin->setText(d.supplierGstin.isEmpty() ? QString() : QStringLiteral("GSTIN: ") + d.supplierGstin);
    m_gstin->setVisible(!d.supplierGstin.isEmpty());
    m_number->setText(d.invoiceNumber);
    m_date->setText(d.invoiceDate ? d.invoiceDate->toString(QStringLiteral("yyyy-MM-dd")) : QString());
    // Uses the extracted due date when there is one. Otherwise it is the invoice date plus 30
    // days, and it stays empty when neither date was read.
    const std::optional<QDate> due =
        d.dueDate ? d.dueDate : (d.invoiceDate ? std::optional(d.invoiceDate->addDays(30)) : std::nullopt);
    m_dueDate->setText(due ? due->toString(QStringLiteral("yyyy-MM-dd")) : QString());
    m_discount->setText(two(d.discount));
    m_tax->setText(two(d.tax));
    m_grandTotal->setText(two(d.totalAmount));
    m_subtotal->setText(QStringLiteral("₹") + two(d.subtotal));
    // Lines must exist before revalidate, because the validation step and the later checks work on
    // items that buildLines has put on screen.
    buildLines();
    revalidate();
}

// Row 0 holds the captions and item i sits on grid row i + 1. Each handler captures index i and
// finds its widgets through m_lines[i] when it runs, so items must not be added, removed or
// reordered without calling buildLines again.
void InvoiceAiScreen::buildLines()
{
    // Clears the previous invoice's rows before m_lines is emptied, so no stale widgets are left
    // in the grid.
    clearLayout(m_lineGrid);
    m_lines.clear();
    QWidget *host = m_lineGrid->parentWidget();
    const QStringList captions = {QStringLiteral("Description / Product"),
                                  QStringLiteral("Qty"),
                                  QStringLiteral("Unit"),
                                  QStringLiteral("Rate (₹)"),
                                  QStringLiteral("Total"),
                                  QStringLiteral("Post against product")};
    for (int c = 0; c < captions.size(); ++c)
        m_lineGrid->addWidget(label(captions[c], 12, 600, AppTheme::mutedText(), host), 0, c);
    m_lineGrid->setColumnStretch(0, 4);
    m_lineGrid->setColumnStretch(5, 3);
    for (std::size_t i = 0; i < m_data->items.size(); ++i) {
        const ExtractedInvoiceItem &item = m_data->items[i];
        LineWidgets w;
        w.description = field(QStringLiteral("lineDescription"), host);
        w.description->setText(item.description);
        w.quantity = field(QStringLiteral("lineQuantity"), host);
        // Left empty when the extractor found no quantity. confirmAndSave refuses to post until a
        // positive value is entered.
        w.quantity->setText(item.quantity ? QString::number(*item.quantity) : QString());
        w.quantity->setFixedWidth(80);
        w.unit = field(QStringLiteral("lineUnit"), host);
        w.unit->setText(item.unit);
        w.unit->setFixedWidth(64);
        w.rate = field(QStringLiteral("lineRate"), host);
        w.rate->setText(item.unitPrice ? two(*item.unitPrice) : QString());
        w.rate->setFixedWidth(100);
        w.total = label(QStringLiteral("₹") + two(item.total), 13, 600, AppTheme::text(), host);
        w.total->setMinimumWidth(100);
        w.product = new QComboBox(host);
        w.product->setObjectName(QStringLiteral("lineProduct"));
        w.product->setMinimumHeight(34);
        // The first entry carries an invalid QVariant, meaning "no product". When a suggestion
        // exists it only names the product and does not select it until the user picks this entry.
        w.product->addItem(
            item.suggestedProductId
                ? QStringLiteral("Suggested: %1 (choose to confirm)").arg(item.suggestedProductName)
                : QStringLiteral("— Choose a product —"),
            QVariant());
        for (const ProductRow &p : m_products)
            w.product->addItem(
                p.name + (p.unit.isEmpty() ? QString() : QStringLiteral(" (") + p.unit + QLatin1Char(')')),
                QVariant::fromValue<qlonglong>(p.id));
        // Preselects a product that was already matched. If that product is not among the active
        // products, the picker stays on the first entry.
        if (item.matchedProductId) {
            const int index = w.product->findData(QVariant::fromValue<qlonglong>(*item.matchedProductId));
            if (index >= 0)
                w.product->setCurrentIndex(index);
        }
        const int row = static_cast<int>(i) + 1;
        m_lineGrid->addWidget(w.description, row, 0);
        m_lineGrid->addWidget(w.quantity, row, 1);
        m_lineGrid->addWidget(w.unit, row, 2);
        m_lineGrid->addWidget(w.rate, row, 3);
        m_lineGrid->addWidget(w.total, row, 4);
        m_lineGrid->addWidget(w.product, row, 5);
        connect(w.description, &QLineEdit::textEdited, this, [this, i](const QString &text) {
            m_data->items[i].description = text;
            revalidate();
        });
        // The unit is stored trimmed and does not trigger revalidation.
        connect(w.unit, &QLineEdit::textEdited, this,
                [this, i](const QString &text) { m_data->items[i].unit = text.trimmed(); });
        // Shared by the quantity and rate fields. Unparsable text keeps the previous value. The
        // line total is recomputed with invoice_reading::expectedLineTotal, and recalculate(true)
        // then rolls it into the subtotal and the grand total.
        auto numbers = [this, i] {
            ExtractedInvoiceItem &it = m_data->items[i];
            it.arithmeticMismatch = false; // the user has looked at the figures
            if (const auto q = readField(m_lines[i].quantity->text()))
                it.quantity = q;
            if (const auto r = readField(m_lines[i].rate->text()))
                it.unitPrice = r;
            it.total = invoice_reading::expectedLineTotal(it);
            m_lines[i].total->setText(QStringLiteral("₹") + two(it.total));
            recalculate(true);
        };
        connect(w.quantity, &QLineEdit::textEdited, this, numbers);
        connect(w.rate, &QLineEdit::textEdited, this, numbers);
        // activated fires only on user choice, not on setCurrentIndex. Picking the first entry
        // while a suggestion exists moves to the suggested product's entry. If that product is not
        // listed, the selection stays at index 0 and the match is cleared.
        connect(w.product, &QComboBox::activated, this, [this, i](int index) {
            ExtractedInvoiceItem &it = m_data->items[i];
            QComboBox *combo = m_lines[i].product;
            if (index == 0 && it.suggestedProductId) {
                // Choosing the suggestion confirms it.
                const int s = combo->findData(QVariant::fromValue<qlonglong>(*it.suggestedProductId));
                if (s >= 0)
                    combo->setCurrentIndex(s);
            }
            const QVariant id = combo->currentData();
            if (!id.isValid()) {
                it.matchedProductId.reset();
            } else {
                it.matchedProductId = id.toLongLong();
                // Copies the product's name and fills the line's unit from the product, in upper
                // case, only when the line has none. For example, a product unit "kg" becomes "KG"
                // on an empty line.
                for (const ProductRow &p : m_products)
                    if (p.id == *it.matchedProductId) {
                        it.matchedProductName = p.name;
                        if (it.unit.isEmpty() && !p.unit.isEmpty()) {
                            it.unit = p.unit.toUpper();
                            m_lines[i].unit->setText(it.unit);
                        }
                    }
            }
            revalidate();
        });
        // Pushed after the handlers are connected. This works because the handlers read m_lines[i]
        // only when they fire, by which time the entry exists.
        m_lines.push_back(w);
    }
}

// Sums the line totals into the subtotal. Tax or discount that cannot be parsed counts as 0, and
// the total is clamped at 0, so subtotal 100, tax 18 and discount 150 gives 0. With rewriteTotals
// false, the grand total field keeps its text while m_data->totalAmount is still updated.
void InvoiceAiScreen::recalculate(bool rewriteTotals)
{
    if (!m_data)
        return;
    double subtotal = 0;
    for (const ExtractedInvoiceItem &item : m_data->items)
        subtotal += item.total;
    const double tax = readField(m_tax->text()).value_or(0.0);
    const double discount = readField(m_discount->text()).value_or(0.0);
    m_data->subtotal = subtotal;
    m_data->tax = tax;
    m_data->discount = discount;
    m_data->totalAmount = std::max(0.0, subtotal + tax - discount);
    m_subtotal->setText(QStringLiteral("₹") + two(subtotal));
    if (rewriteTotals)
        m_grandTotal->setText(two(m_data->totalAmount));
    revalidate();
}

// Copies the supplier, the invoice number and the date from the fields into m_data, rematches the
// vendor by name, and runs the service's validate on the data. It then refreshes the suggestion
// button and the audit card from the results.
void InvoiceAiScreen::revalidate()
{
    if (!m_data)
        return;
    // simplified() collapses inner whitespace, so "  Acme   Traders " matches a vendor stored as
    // "Acme Traders" in the loop below. The comparison ignores case.
    m_data->supplierName = m_supplier->text().simplified();
    // A name typed or chosen that equals a seller's is that seller; the suggestion goes when taken.
    if (!m_data->supplierSuggestion.isEmpty() &&
        m_data->supplierName.compare(m_data->supplierSuggestion, Qt::CaseInsensitive) == 0)
        m_data->supplierSuggestion.clear();
    // Reset first so that a renamed supplier does not keep the earlier vendor's id.
    m_data->matchedVendorId.reset();
    // A database error is swallowed and leaves no vendor match. The confirmation text then says a
    // new seller will be created.
    try {
        for (const PartyRow &v : DatabaseHelper::instance().getVendorRows())
            if (v.name.simplified().compare(m_data->supplierName, Qt::CaseInsensitive) == 0) {
                m_data->matchedVendorId = v.id;
                break;
            }
    } catch (const std::exception &) {
    }
    m_data->invoiceNumber = m_number->text().trimmed();
    // Only the strict yyyy-MM-dd form parses. Anything else becomes nullopt, and confirmAndSave
    // refuses to post.
    const QDate date = QDate::fromString(m_date->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
    m_data->invoiceDate = date.isValid() ? std::optional(date) : std::nullopt;
    DocumentExtractionService::instance().validate(*m_data);
    m_useSuggestion->setVisible(!m_data->supplierSuggestion.isEmpty());
    m_useSuggestion->setText(QStringLiteral("Use registered seller \"%1\"").arg(m_data->supplierSuggestion));
    redrawAudit();
}

// Hides the card while extracting, when there is no data, and when there are neither errors nor
// warnings. Any error switches the whole card to error colours, even when warnings are also
// present.
void InvoiceAiScreen::redrawAudit()
{
    clearLayout(m_auditColumn);
    if (!m_data || m_extracting || (m_data->errors.isEmpty() && m_data->warnings.isEmpty())) {
        m_audit->hide();
        return;
    }
    const bool errors = !m_data->errors.isEmpty();
    const QColor tint = errors ? AppTheme::errorSoft() : AppTheme::warningSoft();
    const QColor ink = errors ? AppTheme::errorStrong() : AppTheme::warningText();
    m_audit->setStyleSheet(
        QStringLiteral("QFrame#auditCard { background: %1; border-radius: 12px; }").arg(tint.name()));
    auto *title = new QHBoxLayout();
    title->addWidget(
        material_icon::label(errors ? QStringLiteral("error") : QStringLiteral("warning"), 20, ink, m_audit));
    title->addWidget(label(QStringLiteral("AI Document Audit & Duplicate Checks"), 14, 700, ink, m_audit));
    title->addStretch(1);
    // Wraps the title row in a widget so that clearLayout on m_auditColumn removes it along with
    // the bullet labels on the next redraw.
    auto *titleBox = new QWidget(m_audit);
    titleBox->setLayout(title);
    title->setContentsMargins(0, 0, 0, 4);
    m_auditColumn->addWidget(titleBox);
    for (const QString &e : m_data->errors)
        m_auditColumn->addWidget(
            label(QStringLiteral("• Error: ") + e, 13, 500, AppTheme::errorStrong(), m_audit, true));
    for (const QString &w : m_data->warnings)
        m_auditColumn->addWidget(
            label(QStringLiteral("• ") + w, 13, 500, AppTheme::warningText(), m_audit, true));
    m_audit->show();
}

// Returns the same bullets as the audit card, one per line, errors first. It is empty when there
// is no data.
QString InvoiceAiScreen::auditText() const
{
    if (!m_data)
        return {};
    QStringList lines;
    for (const QString &e : m_data->errors)
        lines << QStringLiteral("• Error: ") + e;
    for (const QString &w : m_data->warnings)
        lines << QStringLiteral("• ") + w;
    return lines.join(QLatin1Char('\n'));
}

// Returns nullptr for an out-of-range index. The same applies to the quantity and rate accessors
// below.
QComboBox *InvoiceAiScreen::productPicker(int index) const
{
    return index >= 0 && index < static_cast<int>(m_lines.size()) ? m_lines[index].product : nullptr;
}

QLineEdit *InvoiceAiScreen::quantityField(int index) const
{
    return index >= 0 && index < static_cast<int>(m_lines.size()) ? m_lines[index].quantity : nullptr;
}

QLineEdit *InvoiceAiScreen::rateField(int index) const
{
    return index >= 0 && index < static_cast<int>(m_lines.size()) ? m_lines[index].rate : nullptr;
}

// m_data is reset before redrawAudit so that the audit card hides. m_path is left as it was.
void InvoiceAiScreen::discard()
{
    m_data.reset();
    m_lines.clear();
    clearLayout(m_lineGrid);
    m_review->hide();
    redrawAudit();
}

// Revalidates first so that m_data and its errors reflect the current fields. The checks then run
// in order, and the first one that fails shows a toast and stops. The confirmation dialog is shown
// only if all of them pass.
void InvoiceAiScreen::confirmAndSave()
{
    if (!m_data || m_saving)
        return;
    revalidate();
    const QString supplier = m_supplier->text().trimmed();
    const QString number = m_number->text().trimmed();
    if (supplier.isEmpty() || number.isEmpty()) {
        Toast::show(this, QStringLiteral("Supplier name and invoice number are required."),
                    Toast::Kind::Warning, 4000);
        return;
    }
    if (m_data->items.empty()) {
        Toast::show(this, QStringLiteral("Invoice must contain at least one line item."),
                    Toast::Kind::Warning, 4000);
        return;
    }
    if (!m_data->invoiceDate) {
        Toast::show(this, QStringLiteral("Invoice date must be YYYY-MM-DD"), Toast::Kind::Warning, 4000);
        return;
    }
    for (std::size_t i = 0; i < m_data->items.size(); ++i) {
        const ExtractedInvoiceItem &it = m_data->items[i];
        // Written as a negation so that a NaN quantity also fails. The rate check below works the
        // same way, and it allows 0.
        if (!it.quantity || !(*it.quantity > 0)) {
            Toast::show(this, QStringLiteral("Line %1: please enter a valid positive quantity").arg(i + 1),
                        Toast::Kind::Warning, 4000);
            return;
        }
        if (!it.unitPrice || !(*it.unitPrice >= 0)) {
            Toast::show(this, QStringLiteral("Line %1: please enter a valid rate of 0 or more").arg(i + 1),
                        Toast::Kind::Warning, 4000);
            return;
        }
    }
    // Errors come from the validate call inside revalidate. Warnings do not block posting.
    if (!m_data->errors.isEmpty()) {
        Toast::show(this,
                    QStringLiteral("Resolve the %1 error(s) in the audit card before posting.")
                        .arg(m_data->errors.size()),
                    Toast::Kind::Warning, 4000);
        return;
    }
    // A typed grand total that can be parsed overrides the computed one for this post.
    if (const auto total = readField(m_grandTotal->text()))
        m_data->totalAmount = *total;
    // The text shows the grand total exactly as typed. The new-seller line is added only when
    // revalidate found no vendor with the same name.
    const QString text =
        QStringLiteral("Confirm posting of Purchase Invoice \"") + number + QStringLiteral("\" from \"") +
        supplier + QStringLiteral("\" for ₹") + m_grandTotal->text().trimmed() +
        QStringLiteral(" to live business records?\n\nThis will safely update stock batches according "
                       "to FIFO principles.") +
        (m_data->matchedVendorId
             ? QString()
             : QStringLiteral("\nA new seller \"") + supplier + QStringLiteral("\" will be created."));
    // The dialog's callback can run after the screen is gone, so it checks the guarded pointer.
    // The label it compares must equal the button text exactly, including the "&&".
    QPointer<InvoiceAiScreen> self(this);
    MessageBox::Options options;
    // "&&": a push button reads a single "&" as a shortcut mark.
    options.buttons = {QStringLiteral("Cancel"), QStringLiteral("Confirm && Save")};
    options.onChosen = [self](const QString &button) {
        if (self && button == QLatin1String("Confirm && Save"))
            self->save();
    };
    MessageBox::show(this, QStringLiteral("Post Extracted Invoice"), text, options);
}

// Guards against a second post. post is called synchronously, and the button stays disabled only
// for the length of that call.
void InvoiceAiScreen::save()
{
    if (!m_data || m_saving)
        return;
    m_saving = true;
    m_post->setText(QStringLiteral("Posting..."));
    m_post->setEnabled(false);
    const DocumentExtractionService::PostOutcome outcome =
        DocumentExtractionService::instance().post(*m_data, fileNameOf(m_path));
    m_saving = false;
    m_post->setText(QStringLiteral("Confirm && Post to Purchases"));
    m_post->setEnabled(true);
    // On failure the data is kept for another try. revalidate refreshes the audit card afterwards.
    if (!outcome.ok) {
        Toast::show(this, QStringLiteral("Failed to save purchase transaction: ") + outcome.message,
                    Toast::Kind::Error, 5000);
        revalidate();
        return;
    }
    // Copied before m_data is reset, because the toast needs the invoice number.
    const QString number = m_data->invoiceNumber;
    Toast::show(this,
                QStringLiteral("Invoice ") + number +
                    QStringLiteral(" posted successfully as Purchase record!"),
                Toast::Kind::Success);
    m_data.reset();
    m_path.clear();
    // Moves to the purchases route only when a navigation callback was given.
    if (m_onNavigate)
        m_onNavigate(routes::purchases);
}
