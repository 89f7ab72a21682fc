/*
 * Turns a file into the rows of text that the invoice parser reads. A PDF is read page by page
 * from its text layer; a page with no text is rendered at 300 dpi and passed to the same OCR
 * routine that reads images. The words of all pages, each tagged with its page index, are
 * regrouped into rows by invoice_parser::rowsFromWords. Text and CSV files are decoded and split
 * by the parser's text routines. Every reader reports failure through DocumentText::error instead
 * of throwing, and each OCR call builds and tears down its own engine, so no state is shared
 * between calls.
 */
#include "services/ai/invoice/invoice_document_reader.h"

#include <QFile>
#include <QImageReader>
#include <QStringDecoder>

#include <poppler-qt6.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <cmath>
#include <memory>

namespace invoice_document {

namespace {

// Holds one Tesseract engine for the length of a single call. ready is false when Init failed, and
// callers then return before recognition.
struct Ocr
{
    tesseract::TessBaseAPI api;
    bool ready = false;
    Ocr()
    {
        // The English data of the system's Tesseract (Debian: tesseract-ocr-eng); TESSDATA_PREFIX wins.
        ready = api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0;
        if (ready) {
            // Automatic page layout: keeps the short cells of a table (a lone "8" under Qty) that the sparse
            // mode drops; the words' boxes are put back into rows and columns afterwards.
            api.SetPageSegMode(tesseract::PSM_AUTO);
            // Sends Tesseract's debug output to the null device so it does not reach the console.
            api.SetVariable("debug_file", "/dev/null");
        }
    }
    // Runs whether or not Init succeeded.
    ~Ocr() { api.End(); }
};

} // namespace

// Answers by building a full engine, so it costs as much as starting OCR. The message is written
// only on failure and only when `why` is given.
bool ocrAvailable(QString *why)
{
    Ocr ocr;
    if (!ocr.ready && why)
        *why = QStringLiteral("The OCR engine (Tesseract, English data) is not installed.");
    return ocr.ready;
}

std::vector<WordBox> ocrWords(const QImage &source, int dpi, double *meanConfidence, QString *error, int page)
{
    std::vector<WordBox> words;
    Ocr ocr;
    if (!ocr.ready) {
        if (error)
            *error = QStringLiteral("The OCR engine (Tesseract, English data) is not installed.");
        return words;
    }
    // Dots per metre × 0.0254 gives dots per inch, so a tag of 11811 gives 300. An image with no
    // tag is taken as 300 dpi, and a tag below 72 is treated as missing.
    if (dpi <= 0)
        dpi =
            source.dotsPerMeterX() > 0 ? static_cast<int>(std::lround(source.dotsPerMeterX() * 0.0254)) : 300;
    if (dpi < 72)
        dpi = 300;
    // Tesseract is given one byte per pixel below, so the image is made 8-bit grey first.
    QImage image = source.convertToFormat(QImage::Format_Grayscale8);
    // Small print reads better at about 300 dpi; a photo whose resolution tag is wrong (often 72) is not
    // blown up past what a page at 300 dpi would be.
    double scale = 1.0;
    // Example: a 1000×1400 image tagged 72 dpi gets min(300/72, 2) = 2, which is 2800 px on the
    // long side, so it becomes 2000×2800 at 144 dpi. A 2400×3200 image at 150 dpi would reach 6400
    // px, so the factor drops to 3600/3200 = 1.125. A 4000 px image drops to 1 and is not scaled.
    if (dpi < 280) {
        scale = std::min(300.0 / dpi, 2.0);
        const double longest = std::max(image.width(), image.height()) * scale;
        if (longest > 3600)
            scale = std::max(1.0, 3600.0 / std::max(image.width(), image.height()));
        // A factor of at most 1.01 is not worth resampling. scale is reset to 1 so the box
        // division below leaves the coordinates unchanged.
        if (scale > 1.01) {
            image = image.scaled(static_cast<int>(image.width() * scale),
                                 static_cast<int>(image.height() * scale), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
            // The resolution follows the resize so Tesseract knows the true size of the print.
            dpi = static_cast<int>(std::lround(dpi * scale));
        } else {
            scale = 1.0;
        }
    }
    // Passes one byte per pixel and the image's own row stride, which may be padded past its
    // width.
    ocr.api.SetImage(image.constBits(), image.width(), image.height(), 1,
                     static_cast<int>(image.bytesPerLine()));
    ocr.api.SetSourceResolution(dpi);
    if (ocr.api.Recognize(nullptr) != 0) {
        if (error)
            *error = QStringLiteral("The OCR engine could not read the image.");
        return words;
    }
    double confidenceSum = 0;
    int count = 0;
    // Without an iterator no words are returned, and the mean confidence comes out as 0.
    std::unique_ptr<tesseract::ResultIterator> it(ocr.api.GetIterator());
    if (it) {
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
            if (!text)
                continue;
            const float confidence = it->Confidence(tesseract::RIL_WORD);
            int l = 0, t = 0, r = 0, b = 0;
            it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b);
            const QString word = QString::fromUtf8(text.get()).trimmed();
            // Tesseract scores words from 0 to 100. Words below 20 are dropped and left out of the
            // mean.
            if (word.isEmpty() || confidence < 20.0f)
                continue;
            confidenceSum += confidence;
            ++count;
            // Dividing by scale maps boxes back to the source image's pixels. For a PDF page these
            // are the pixels of its 300-dpi render.
            words.push_back({word, QRectF(l / scale, t / scale, (r - l) / scale, (b - t) / scale), page});
        } while (it->Next(tesseract::RIL_WORD));
    }
    // Mean over the kept words, turned from 0..100 into 0..1; 0 when no word was kept.
    if (meanConfidence)
        *meanConfidence = count ? confidenceSum / count / 100.0 : 0.0;
    return words;
}

DocumentText readPdf(const QString &path)
{
    DocumentText out;
    out.method = QStringLiteral("pdf-text");
    // A null document means poppler could not load the file at all. A locked one needs a password.
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked()) {
        out.error = document ? QStringLiteral("The PDF is password-protected.")
                             : QStringLiteral("The file is not a readable PDF document.");
        return out;
    }
    std::vector<WordBox> words;
    double confidenceSum = 0;
    int ocrPages = 0;
    for (int p = 0; p < document->numPages(); ++p) {
        const std::unique_ptr<Poppler::Page> page = document->page(p);
        if (!page)
            continue;
        std::vector<WordBox> pageWords;
        for (const std::unique_ptr<Poppler::TextBox> &box : page->textList())
            pageWords.push_back({box->text(), box->boundingBox(), p});
        // A page with no text layer.
        if (pageWords.empty()) {
            // A scanned page: render it and read it by OCR.
            document->setRenderHint(Poppler::Document::Antialiasing);
            document->setRenderHint(Poppler::Document::TextAntialiasing);
            const QImage image = page->renderToImage(300, 300);
            double confidence = 0;
            QString error;
            pageWords = ocrWords(image, 300, &confidence, &error, p);
            // Only the first OCR error is kept; later pages still run.
            if (!error.isEmpty() && out.error.isEmpty())
                out.error = error;
            confidenceSum += confidence;
            ++ocrPages;
        }
        words.insert(words.end(), pageWords.begin(), pageWords.end());
    }
    // Example: in a 3-page PDF where only page 2 is scanned, read at 0.8, the method becomes
    // "pdf-text+ocr" and ocrConfidence becomes 0.8. The mean covers only the OCR'd pages, and
    // ocrConfidence stays −1 when no page needed OCR.
    if (ocrPages > 0) {
        out.method =
            ocrPages == document->numPages() ? QStringLiteral("ocr") : QStringLiteral("pdf-text+ocr");
        out.ocrConfidence = confidenceSum / ocrPages;
    }
    out.rows = invoice_parser::rowsFromWords(std::move(words));
    // Any rows at all clear an earlier page's OCR error, so one unreadable scan does not fail a
    // document whose other pages were read.
    if (!out.rows.empty())
        out.error.clear();
    else if (out.error.isEmpty())
        out.error = QStringLiteral("The PDF holds no readable text.");
    return out;
}

DocumentText readImage(const QString &path)
{
    DocumentText out;
    out.method = QStringLiteral("ocr");
    QImageReader reader(path);
    // Applies the image's orientation metadata so that a rotated phone photo reaches OCR upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        out.error = QStringLiteral("The image could not be read (%1).").arg(reader.errorString());
        return out;
    }
    double confidence = 0;
    QString error;
    // A dpi of 0 makes ocrWords take the resolution from the image's own tag.
    const std::vector<WordBox> words = ocrWords(image, 0, &confidence, &error);
    out.ocrConfidence = confidence;
    out.rows = invoice_parser::rowsFromWords(words);
    if (!error.isEmpty())
        out.error = error;
    else if (out.rows.empty())
        out.error = QStringLiteral("No text could be read from the image.");
    return out;
}

DocumentText readPlainText(const QString &path, bool csv)
{
    DocumentText out;
    out.method = QStringLiteral("text");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("The file could not be read (%1).").arg(file.errorString());
        return out;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Any invalid UTF-8 sequence makes the whole file be taken as Latin-1. That mapping accepts
    // every byte, so decoding itself never fails.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    // Turns Windows line ends into single line feeds, so rows carry no stray carriage returns.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.rows = csv ? invoice_parser::rowsFromCsv(text) : invoice_parser::rowsFromPlainText(text);
    if (out.rows.empty())
        out.error = QStringLiteral("The file is empty.");
    return out;
}

} // namespace invoice_document
