/*
 * Installs a file-selector handler that records each call's method and arguments, whatever the
 * method. It answers with nextPath, or with a null QVariant when nextPath is empty.
 */
#include "support/fake_file_selector.h"

#include "engine/messenger.h"
#include "engine/platform_channels.h"

void FakeFileSelector::install(engine::Messenger *messenger)
{
    messenger->setHandler(QString::fromLatin1(engine::channels::kFileSelector),
                          [this](const QString &method, const QVariant &arguments) -> QCoro::Task<QVariant> {
                              ++calls;
                              lastMethod = method;
                              lastArguments = arguments.toMap();
                              co_return nextPath ? QVariant(*nextPath) : QVariant();
                          });
}
