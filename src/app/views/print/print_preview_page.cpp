/*
 * Turns one bill into a PDF on a worker thread and shows each page as an image rendered by
 * Poppler. Print and Save PDF become enabled once the pages are shown. A QStackedWidget switches
 * between a spinner, the rendered pages and a failure panel with Retry. build starts generation
 * and passes the bytes to show. Print and save both use only the bytes that were successfully
 * shown.
 */
#include "views/print/print_preview_page.h"

#include "components/app_theme.h"
#include "components/busy_spinner.h"
#include "components/material_icon.h"
#include "components/navigation_stack.h"
#include "components/toast.h"
#include "core/debug_log.h"
#include "print/pdf_service.h"
#include "services/platform/printing_service.h"
#include "services/print/bill_files.h"

#include <poppler-qt6.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

// Indexes into m_stack; the order matches the order the constructor adds the spinner, the page
// scroll area and the failure panel.
enum Page
{
    Working,
    Shown,
    Failed
};

QPushButton *barButton(const QString &text, const QString &icon, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(material_icon::icon(icon, Qt::white, 18));
    return button;
}

} // namespace

// Lays out the top bar, the three stacked pages and the failure panel, then starts the first
// build.
PrintPreviewPage::PrintPreviewPage(PrintBillModel bill, QWidget *parent)
    : QWidget(parent)
    , m_bill(std::move(bill))
    , m_stack(new QStackedWidget(this))
    , m_pageColumn(nullptr)
    , m_error(new QLabel())
{
    setObjectName(QStringLiteral("PrintPreviewPage"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("QWidget#PrintPreviewPage { background: %1; }").arg(AppTheme::background().name()));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("previewBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("QWidget#previewBar { background: %1; border-bottom: 1px solid %2; }")
                           .arg(AppTheme::surface().name(), AppTheme::border().name()));
    bar->setFixedHeight(64);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 20, 0);
    auto *back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("close"));
    back->setToolTip(QStringLiteral("Back"));
    back->setIcon(material_icon::icon(QStringLiteral("arrow_back"), AppTheme::text(), 20));
    back->setProperty("flat", true);
    back->setFixedSize(40, 40);
    connect(back, &QPushButton::clicked, this, &PrintPreviewPage::close);
    row->addWidget(back);
    auto *title = new QLabel(m_bill.type + QStringLiteral(" Bill Preview - ") + m_bill.invoiceNumber, bar);
    title->setObjectName(QStringLiteral("previewTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(
        QStringLiteral("font-size: 17px; font-weight: 700; color: %1;").arg(AppTheme::text().name()));
    row->addWidget(title, 1);
    m_save =
        barButton(QStringLiteral("Save PDF"), QStringLiteral("download"), QStringLiteral("savePdf"), bar);
    m_print = barButton(QStringLiteral("Print"), QStringLiteral("print"), QStringLiteral("printPdf"), bar);
    connect(m_save, &QPushButton::clicked, this, [this] { _savePdf(); });
    connect(m_print, &QPushButton::clicked, this, [this] { _printPdf(); });
    row->addWidget(m_save);
    row->addWidget(m_print);
    outer->addWidget(bar);

    auto *working = new QWidget();
    auto *workingLayout = new QVBoxLayout(working);
    workingLayout->addWidget(new BusySpinner(36, AppTheme::primary(), working), 0, Qt::AlignCenter);
    m_stack->addWidget(working);

    auto *scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("previewPages"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#previewPages, QWidget#previewColumn { background: #E9E7F2; }"));
    auto *column = new QWidget();
    column->setObjectName(QStringLiteral("previewColumn"));
    m_pageColumn = new QVBoxLayout(column);
    m_pageColumn->setContentsMargins(24, 24, 24, 24);
    m_pageColumn->setSpacing(20);
    scroll->setWidget(column);
    m_stack->addWidget(scroll);

    auto *failed = new QWidget();
    auto *failedLayout = new QVBoxLayout(failed);
    failedLayout->addStretch(1);
    auto *icon = new QLabel(failed);
    icon->setPixmap(material_icon::pixmap(QStringLiteral("error_outline"), AppTheme::errorStrong(), 44));
    failedLayout->addWidget(icon, 0, Qt::AlignHCenter);
    auto *heading = new QLabel(QStringLiteral("Unable to generate bill preview."), failed);
    heading->setStyleSheet(
        QStringLiteral("font-size: 16px; font-weight: 600; color: %1;").arg(AppTheme::text().name()));
    failedLayout->addWidget(heading, 0, Qt::AlignHCenter);
    m_error->setObjectName(QStringLiteral("previewError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(AppTheme::errorStrong().name()));
    failedLayout->addWidget(m_error);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *backButton = new QPushButton(QStringLiteral("Back"), failed);
    backButton->setObjectName(QStringLiteral("back"));
    backButton->setProperty("secondary", true);
    connect(backButton, &QPushButton::clicked, this, &PrintPreviewPage::close);
    auto *retry = new QPushButton(QStringLiteral("Retry"), failed);
    retry->setObjectName(QStringLiteral("retry"));
    connect(retry, &QPushButton::clicked, this, [this] { build(); });
    buttons->addWidget(backButton);
    buttons->addWidget(retry);
    buttons->addStretch(1);
    failedLayout->addSpacing(12);
    failedLayout->addLayout(buttons);
    failedLayout->addStretch(2);
    m_stack->addWidget(failed);
    outer->addWidget(m_stack, 1);

    // Called last, so the buttons and stack it touches already exist.
    build();
}

bool PrintPreviewPage::isFailed() const
{
    return m_stack->currentIndex() == Failed;
}

QString PrintPreviewPage::errorText() const
{
    return isFailed() ? m_error->text() : QString();
}

// Every call bumps m_generation. A result is used only if no newer build, for example from Retry,
// has started in the meantime, and only if the page still exists. Both buttons stay disabled until
// show succeeds.
QCoro::Task<> PrintPreviewPage::build()
{
    const int generation = ++m_generation;
    m_stack->setCurrentIndex(Working);
    m_save->setEnabled(false);
    m_print->setEnabled(false);
    QPointer<PrintPreviewPage> self(this);
    // The worker gets its own copy of the bill, so edits to m_bill cannot reach the thread. A
    // thrown error comes back as text instead of crossing threads.
    const PrintBillModel bill = m_bill;
    // A long bill takes a moment to lay out; the window keeps answering meanwhile.
    QFuture<std::pair<QByteArray, QString>> future =
        QtConcurrent::run([bill]() -> std::pair<QByteArray, QString> {
            try {
                return {PdfService::generateBillPdf(bill), {}};
            } catch (const std::exception &e) {
                return {{}, QString::fromUtf8(e.what())};
            }
        });
    const auto [pdf, error] = co_await future;
    if (!self || generation != m_generation)
        co_return;
    // Empty bytes mean failure; the worker's message is shown on the failure panel.
    if (pdf.isEmpty()) {
        m_error->setText(error);
        m_stack->setCurrentIndex(Failed);
        co_return;
    }
    show(pdf);
}

// Poppler must be able to read the bytes back, otherwise the failure panel shows. Old page labels
// are cleared first, so a retry does not append pages twice.
void PrintPreviewPage::show(const QByteArray &pdf)
{
    const auto document = Poppler::Document::loadFromData(pdf);
    if (!document) {
        m_error->setText(QStringLiteral("The document could not be read back."));
        m_stack->setCurrentIndex(Failed);
        return;
    }
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    while (QLayoutItem *item = m_pageColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Renders at 96 dpi times the screen's pixel ratio and tags the image with that ratio. At a
    // ratio of 2 the page is rendered at 192 dpi but laid out at its 96-dpi size, so it stays
    // sharp.
    const qreal dpr = devicePixelRatioF();
    m_pages = document->numPages();
    for (int i = 0; i < m_pages; ++i) {
        QImage image = document->page(i)->renderToImage(96 * dpr, 96 * dpr);
        image.setDevicePixelRatio(dpr);
        auto *page = new QLabel();
        page->setObjectName(QStringLiteral("previewPage"));
        page->setPixmap(QPixmap::fromImage(image));
        page->setStyleSheet(QStringLiteral("background: white; border: 1px solid #D6D2E6;"));
        m_pageColumn->addWidget(page, 0, Qt::AlignHCenter);
    }
    m_pageColumn->addStretch(1);
    // Stored only after rendering succeeds, so print and save act on a document that was shown.
    m_document = pdf;
    m_save->setEnabled(true);
    m_print->setEnabled(true);
    m_stack->setCurrentIndex(Shown);
    emit ready();
}

// The job title is the bill type, " Bill " and the invoice number. An error shows as a toast only
// if the page still exists after the await.
QCoro::Task<> PrintPreviewPage::_printPdf()
{
    if (m_document.isEmpty())
        co_return;
    QPointer<PrintPreviewPage> self(this);
    try {
        co_await platform::PrintingService::printPdf(m_document, m_bill.type + QStringLiteral(" Bill ") +
                                                                     m_bill.invoiceNumber);
    } catch (const std::exception &e) {
        if (self)
            Toast::show(self, QStringLiteral("Error printing PDF: ") + QString::fromUtf8(e.what()),
                        Toast::Kind::Error);
    }
}

// The bytes and the file name are copied before the await, so a rebuild cannot change them
// mid-save. Only an exception from the save service triggers the fallback; a plain false result,
// such as a cancelled dialog, saves nothing.
QCoro::Task<> PrintPreviewPage::_savePdf()
{
    if (m_document.isEmpty())
        co_return;
    QPointer<PrintPreviewPage> self(this);
    const QByteArray document = m_document;
    const QString fileName = PdfService::fileNameFor(m_bill);
    bool serviceFailed = false;
    try {
        // The platform's save dialog writes the file itself; a cancelled dialog saves nothing.
        const bool saved = co_await platform::PrintingService::shareOrSave(document, fileName);
        if (!self)
            co_return;
        if (saved)
            Toast::show(self, QStringLiteral("PDF saved"));
        co_return;
    } catch (const std::exception &e) {
        debugLog(QStringLiteral("[PrintPreview] Save service failed: ") + QString::fromUtf8(e.what()));
        serviceFailed = true;
    }
    // The fallback writes straight to disk and shows the chosen path for five seconds; it is
    // skipped if the page has been destroyed.
    if (!serviceFailed || !self)
        co_return;
    try {
        const QString path = bill_files::writeToFirstWritableFolder(document, fileName);
        Toast::show(self, QStringLiteral("PDF saved to: ") + path, Toast::Kind::Success, 5000);
    } catch (const std::exception &e) {
        Toast::show(self, QStringLiteral("Error saving PDF: ") + QString::fromUtf8(e.what()),
                    Toast::Kind::Error);
    }
}

// Does nothing when the page is not inside a NavigationStack.
void PrintPreviewPage::close()
{
    if (NavigationStack *stack = NavigationStack::of(this))
        stack->popScreen();
}
