#pragma once

#include <QByteArray>

class QPrinter;

namespace engine {
class PluginRegistrar;
}

namespace runner::plugins {

// Prints finished PDF documents on a printer the user picks, and offers them for saving.
// "printPdf" answers false when the user cancels the print dialog; "shareOrSave" answers whether the
// user saved the file.
void registerPrintingPlugin(engine::PluginRegistrar *registrar);

// Draws every page of the PDF onto the printer, each scaled to fit its paper. Throws PlatformError
// when the bytes are no readable PDF or the printer cannot be started.
void printPdfDocument(const QByteArray &document, QPrinter &printer);

} // namespace runner::plugins
