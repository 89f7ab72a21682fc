/*
 * Drives the file selector service through the engine's messenger and answers the Qt dialog it
 * opens. Each test sends a request with ask(), finds the visible QFileDialog and checks how it was
 * set up. It then accepts or rejects the dialog and runs the task to read the answer. The dialog
 * is looked up right after ask() returns, so the request must already have shown it by then.
 */
#include "plugin_host.h"

#include "engine/platform_channels.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

class FileSelectorPlugin : public PluginHost
{
protected:
    QCoro::Task<QVariant> ask(const QString &method, const QVariantMap &arguments)
    {
        return send(engine::channels::kFileSelector, method, arguments);
    }
    QTemporaryDir m_dir;
};

TEST_F(FileSelectorPlugin, OpenFileOffersTheGivenTypesAndAnswersTheChosenFile)
{
    const QString file = m_dir.filePath(QStringLiteral("backup.json"));
    // ExistingFile mode accepts only files that exist, so an empty file is created first.
    QFile(file).open(QIODevice::WriteOnly);

    auto answer = ask(QStringLiteral("openFile"),
                      {{QStringLiteral("label"), QStringLiteral("JSON Files")},
                       {QStringLiteral("extensions"), QStringList{QStringLiteral("json")}}});
    QFileDialog *dialog = openDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    // A label and an extension list become a single filter of the form "label (*.ext)".
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("JSON Files (*.json)")});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->selectFile(file);
    static_cast<QDialog *>(dialog)->accept(); // QFileDialog validates the choice first
    EXPECT_EQ(runTask(std::move(answer)).toString(), file);
}

TEST_F(FileSelectorPlugin, SaveFileSuggestsTheName)
{
    auto answer =
        ask(QStringLiteral("saveFile"), {{QStringLiteral("suggestedName"), QStringLiteral("Sale_INV-7.pdf")},
                                         {QStringLiteral("label"), QStringLiteral("PDF")},
                                         {QStringLiteral("extensions"), QStringList{QStringLiteral("pdf")}}});
    QFileDialog *dialog = openDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    ASSERT_FALSE(dialog->selectedFiles().isEmpty());
    // The suggested name is preselected inside whatever folder the dialog starts in, so only the
    // ending is checked.
    EXPECT_TRUE(dialog->selectedFiles().first().endsWith(QStringLiteral("/Sale_INV-7.pdf")));
    const QString target = m_dir.filePath(QStringLiteral("Sale_INV-7.pdf"));
    dialog->selectFile(target);
    static_cast<QDialog *>(dialog)->accept(); // QFileDialog validates the choice first
    EXPECT_EQ(runTask(std::move(answer)).toString(), target);
}

TEST_F(FileSelectorPlugin, PickFolderAnswersTheFolder)
{
    auto answer = ask(QStringLiteral("pickFolder"), {});
    QFileDialog *dialog = openDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    dialog->setDirectory(m_dir.path());
    dialog->selectFile(m_dir.path());
    static_cast<QDialog *>(dialog)->accept(); // QFileDialog validates the choice first
    // Compared as QDir, so different spellings of the same path still match.
    EXPECT_EQ(QDir(runTask(std::move(answer)).toString()), QDir(m_dir.path()));
}

TEST_F(FileSelectorPlugin, ACancelledDialogAnswersNull)
{
    for (const QString &method :
         {QStringLiteral("openFile"), QStringLiteral("saveFile"), QStringLiteral("pickFolder")}) {
        SCOPED_TRACE(method.toStdString());
        // Each method is asked with no arguments, since only the cancel path matters here.
        auto answer = ask(method, {});
        QFileDialog *dialog = openDialog<QFileDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
        const QVariant result = runTask(std::move(answer));
        // A rejected dialog answers with an invalid QVariant, which is the null reply.
        EXPECT_FALSE(result.isValid());
        // Runs any deferred deletions, so the closed dialog is gone before the next method looks
        // for its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
