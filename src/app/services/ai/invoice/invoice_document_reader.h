#pragma once

#include "services/ai/invoice/invoice_text_parser.h"

#include <QImage>
#include <QString>

#include <vector>

// Reads a document's text off the UI thread: a PDF's text layer through poppler (a page without one is
// rendered at 300 dpi and read by OCR), images by OCR with the Tesseract library and its English data,
// TXT and CSV as text. Every function may take seconds and never touches the store or a widget.
namespace invoice_document {

struct DocumentText
{
    std::vector<TextRow> rows;
    QString method;              // "pdf-text", "ocr", "text"
    double ocrConfidence = -1.0; // mean word confidence 0..1 when OCR read it
    QString error;               // why the document could not be read (rows empty)
};

// Words of one image by OCR; `dpi` is the image's resolution (0: read from the image, else 300).
std::vector<WordBox> ocrWords(const QImage &image, int dpi, double *meanConfidence = nullptr,
                              QString *error = nullptr, int page = 0);

DocumentText readPdf(const QString &path);
DocumentText readImage(const QString &path);
DocumentText readPlainText(const QString &path, bool csv);

// Whether OCR can run here (library present and English data found).
bool ocrAvailable(QString *why = nullptr);

} // namespace invoice_document
