/*
 * Checks the three file dialogs of the file selector service against the fake selector in
 * TestEngine. One table drives all three, and for each dialog it lists the host method expected
 * and the arguments it must receive. Each dialog returns the path the fake supplies, or nullopt
 * when the fake has none, which stands for a cancelled dialog.
 */
#include "services/platform/file_selector_service.h"

#include "support/test_engine.h"

#include <gtest/gtest.h>

#include <functional>

using platform::FileSelectorService;

namespace {

struct DialogCase
{
    const char *name;
    // Starts the dialog and yields the chosen path, or nullopt if none was chosen.
    std::function<QCoro::Task<std::optional<QString>>()> open;
    QString method;
    // Only these keys are checked, so the host may receive further arguments.
    QVariantMap arguments; // what the host must be told
};

const std::vector<DialogCase> &dialogCases()
{
    // Built once on first use and shared by every later call.
    static const std::vector<DialogCase> cases{
        {"open a JSON file",
         [] { return FileSelectorService::openFile(QStringLiteral("JSON Files"), {QStringLiteral("json")}); },
         QStringLiteral("openFile"),
         {{QStringLiteral("label"), QStringLiteral("JSON Files")},
          {QStringLiteral("extensions"), QStringList{QStringLiteral("json")}}}},
        {"save with a suggested name",
         [] {
             return FileSelectorService::saveFile(QStringLiteral("Sale_INV-7.pdf"), QStringLiteral("PDF"),
                                                  {QStringLiteral("pdf")});
         },
         QStringLiteral("saveFile"),
         {{QStringLiteral("suggestedName"), QStringLiteral("Sale_INV-7.pdf")},
          {QStringLiteral("extensions"), QStringList{QStringLiteral("pdf")}}}},
        {"pick a folder",
         [] { return FileSelectorService::pickFolder(QStringLiteral("Export to")); },
         QStringLiteral("pickFolder"),
         {{QStringLiteral("title"), QStringLiteral("Export to")}}},
    };
    return cases;
}

} // namespace

TEST(FileSelectorService, AnswersTheChosenPathOrNulloptWhenCancelled)
{
    TestEngine host;
    for (const auto &c : dialogCases()) {
        SCOPED_TRACE(c.name);
        // Spaces and non-ASCII text in the path must reach the caller unchanged.
        host.fileSelector.nextPath = QStringLiteral("/home/user/Documents/क्रय बिल.json");
        EXPECT_EQ(runTask(c.open()), host.fileSelector.nextPath);
        EXPECT_EQ(host.fileSelector.lastMethod, c.method);
        // Compares each listed argument with what the fake recorded for the last call.
        for (auto it = c.arguments.cbegin(); it != c.arguments.cend(); ++it)
            EXPECT_EQ(host.fileSelector.lastArguments.value(it.key()), it.value()) << it.key().toStdString();

        // With no path prepared, the fake answers as if the dialog was cancelled.
        host.fileSelector.nextPath.reset();
        EXPECT_EQ(runTask(c.open()), std::nullopt);
    }
}
