/*
 * Serves the file selector channel with one window-modal QFileDialog per message. The shared
 * arguments (title, starting folder, extensions and label) are applied first, then the method
 * picks open, save or folder mode. The coroutine waits for the dialog without a nested loop. The
 * answer is the first selected path, or null when cancelled.
 */
#include "runner/plugins/file_selector_plugin.h"

#include "engine/platform_channels.h"
#include "engine/plugin_registrar.h"
#include "runner/plugins/plugin_dialogs.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>
#include <QVariantMap>

namespace runner::plugins {

namespace {

// Builds a Qt name filter from loose extensions. For label "Sheets" and [".csv", " txt ", ""] it
// gives "Sheets (*.csv *.txt)". When no usable extension remains the result is empty and no filter
// is set, and an empty label becomes "Files".
QString nameFilter(const QString &label, const QStringList &extensions)
{
    QStringList patterns;
    for (QString extension : extensions) {
        extension = extension.trimmed();
        if (extension.startsWith(QLatin1Char('.')))
            extension.remove(0, 1);
        if (!extension.isEmpty())
            patterns << QStringLiteral("*.") + extension;
    }
    if (patterns.isEmpty())
        return {};
    const QString name = label.isEmpty() ? QStringLiteral("Files") : label;
    return QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
}

QCoro::Task<QVariant> runFileDialog(QWidget *parent, QString method, QVariantMap arguments)
{
    DialogPtr<QFileDialog> dialog(new QFileDialog(parent));
    const QString title = arguments.value(QStringLiteral("title")).toString();
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    const QString initialDirectory = arguments.value(QStringLiteral("initialDirectory")).toString();
    if (!initialDirectory.isEmpty())
        dialog->setDirectory(initialDirectory);
    const QStringList extensions = arguments.value(QStringLiteral("extensions")).toStringList();
    const QString filter = nameFilter(arguments.value(QStringLiteral("label")).toString(), extensions);

    if (method == QLatin1String("openFile")) {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        if (!filter.isEmpty())
            dialog->setNameFilter(filter);
    } else if (method == QLatin1String("saveFile")) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // Save dialogs start in the user's documents folder unless a starting folder was given.
        if (initialDirectory.isEmpty())
            dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        if (!filter.isEmpty()) {
            dialog->setNameFilter(filter);
            // The filter is non-empty only when extensions has entries, so first() has one. "
            // .csv" becomes "csv", which is appended when the typed name has no suffix.
            dialog->setDefaultSuffix(QString(extensions.first()).remove(QLatin1Char('.')).trimmed());
        }
        const QString suggestedName = arguments.value(QStringLiteral("suggestedName")).toString();
        if (!suggestedName.isEmpty())
            dialog->selectFile(suggestedName);
    } else if (method == QLatin1String("pickFolder")) {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        // The dialog built above is still released by DialogPtr when this throws.
        throw engine::PlatformError(QStringLiteral("unimplemented"),
                                    QStringLiteral("Unknown file dialog method %1").arg(method));
    }

    if (!co_await runDialog(dialog.get()))
        co_return QVariant();
    const QStringList files = dialog->selectedFiles();
    // An accepted dialog with nothing selected also answers null.
    if (files.isEmpty())
        co_return QVariant();
    co_return files.first();
}

} // namespace

void registerFileSelectorPlugin(engine::PluginRegistrar *registrar)
{
    QPointer<QWidget> view = registrar->view();
    registrar->messenger()->setHandler(
        QString::fromLatin1(engine::channels::kFileSelector),
        [view](const QString &method, const QVariant &arguments) -> QCoro::Task<QVariant> {
            // Once the view is gone the dialog has no parent.
            co_return co_await runFileDialog(view ? view->window() : nullptr, method, arguments.toMap());
        });
}

} // namespace runner::plugins
