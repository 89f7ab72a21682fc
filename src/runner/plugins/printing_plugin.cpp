/*
 * Serves the printing channel. printPdf checks the bytes with Poppler before asking for a printer
 * and sizes the printer's page from the document's first page. Once the print dialog is accepted,
 * it rasterises each page and draws it onto the printer. shareOrSave asks for a save path and
 * writes the bytes unchanged, and printPdfDocument runs the same loading and drawing against a
 * printer the caller has set up.
 */
#include "runner/plugins/printing_plugin.h"

#include "engine/platform_channels.h"
#include "engine/plugin_registrar.h"
#include "runner/plugins/plugin_dialogs.h"

#include <QFileDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVariantMap>

#include <poppler-qt6.h>

#include <algorithm>
#include <memory>

namespace runner::plugins {

namespace {

// Pages are rasterised no finer than this; more only costs memory.
constexpr int kMaxRenderDpi = 300;

std::unique_ptr<Poppler::Document> loadDocument(const QByteArray &document)
{
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(document);
    // A locked (password-protected) document or one with no pages counts as unreadable, so later
    // code can rely on page 0 existing.
    if (!pdf || pdf->isLocked() || pdf->numPages() < 1)
        throw engine::PlatformError(QStringLiteral("invalid-document"),
                                    QStringLiteral("The document is not a readable PDF"));
    pdf->setRenderHint(Poppler::Document::Antialiasing);
    pdf->setRenderHint(Poppler::Document::TextAntialiasing);
    return pdf;
}

void drawPages(const Poppler::Document &pdf, QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw engine::PlatformError(QStringLiteral("print-failed"),
                                    QStringLiteral("The printer could not be started"));
    // Render resolution follows the printer but is held between 72 and 300: a 600 dpi printer
    // renders at 300, a 50 dpi one at 72.
    const double dpi = std::clamp(printer.resolution(), 72, kMaxRenderDpi);
    for (int i = 0; i < pdf.numPages(); ++i) {
        // Every page after the first starts a new sheet; the first uses the page that begin()
        // opened.
        if (i > 0 && !printer.newPage())
            throw engine::PlatformError(QStringLiteral("print-failed"),
                                        QStringLiteral("The printer refused a new page"));
        const std::unique_ptr<Poppler::Page> page = pdf.page(i);
        const QImage image = page ? page->renderToImage(dpi, dpi) : QImage();
        if (image.isNull())
            throw engine::PlatformError(QStringLiteral("print-failed"),
                                        QStringLiteral("Page %1 could not be rendered").arg(i + 1));
        // Each page is scaled to fit the viewport with its aspect kept and anchored at the
        // top-left: a 2550x3300 image on a 4800x6600 viewport is drawn at 4800x6211.
        const QRect paper = painter.viewport();
        const QSize fitted = image.size().scaled(paper.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(paper.topLeft(), fitted), image);
    }
    painter.end();
}

QCoro::Task<QVariant> printPdf(QWidget *parent, QByteArray document, QString jobName)
{
    // A broken document fails before the user is asked for a printer.
    const std::unique_ptr<Poppler::Document> pdf = loadDocument(document);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    // Full-page mode puts the painter's origin at the paper's corner rather than at the printable
    // area.
    printer->setFullPage(true);
    // The dialog opens with the paper size of the document's first page, given in points.
    printer->setPageSize(QPageSize(pdf->page(0)->pageSizeF(), QPageSize::Point));

    DialogPtr<QPrintDialog> dialog(new QPrintDialog(printer.get(), parent));
    if (!co_await runDialog(dialog.get()))
        co_return false;
    drawPages(*pdf, *printer);
    co_return true;
}

QCoro::Task<QVariant> shareOrSave(QWidget *parent, QByteArray document, QString fileName)
{
    DialogPtr<QFileDialog> dialog(new QFileDialog(parent));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("PDF Documents (*.pdf)"));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    // Starts in the user's documents folder, and ".pdf" is appended when the typed name has no
    // suffix.
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!fileName.isEmpty())
        dialog->selectFile(fileName);
    if (!co_await runDialog(dialog.get()) || dialog->selectedFiles().isEmpty())
        co_return false;

    // QSaveFile writes beside the target and replaces it only on commit, so a failed or short
    // write leaves any existing file as it was.
    QSaveFile file(dialog->selectedFiles().first());
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() || !file.commit())
        throw engine::PlatformError(QStringLiteral("write-failed"), file.errorString());
    co_return true;
}

} // namespace

void printPdfDocument(const QByteArray &document, QPrinter &printer)
{
    drawPages(*loadDocument(document), printer);
}

void registerPrintingPlugin(engine::PluginRegistrar *registrar)
{
    QPointer<QWidget> view = registrar->view();
    registrar->messenger()->setHandler(
        QString::fromLatin1(engine::channels::kPrinting),
        [view](const QString &method, const QVariant &arguments) -> QCoro::Task<QVariant> {
            QWidget *parent = view ? view->window() : nullptr;
            const QVariantMap map = arguments.toMap();
            // Both methods read the same document argument; a missing one is an empty byte array.
            const QByteArray document = map.value(QStringLiteral("document")).toByteArray();
            if (method == QLatin1String("printPdf"))
                co_return co_await printPdf(parent, document,
                                            map.value(QStringLiteral("jobName")).toString());
            if (method == QLatin1String("shareOrSave"))
                co_return co_await shareOrSave(parent, document,
                                               map.value(QStringLiteral("fileName")).toString());
            throw engine::PlatformError(QStringLiteral("unimplemented"),
                                        QStringLiteral("Unknown printing method %1").arg(method));
        });
}

} // namespace runner::plugins
