/*
 * Stands in for the window-manager channel: it registers one handler that logs every method name
 * in calls and keeps the last value each setter sent. The centred, shown and focused flags are
 * only ever set to true here, so they stay set until the test resets them.
 */
#include "support/fake_window_manager.h"

#include "engine/messenger.h"
#include "engine/platform_channels.h"

#include <QVariantMap>

void FakeWindowManager::install(engine::Messenger *messenger)
{
    messenger->setHandler(QString::fromLatin1(engine::channels::kWindowManager),
                          [this](const QString &method, const QVariant &arguments) -> QCoro::Task<QVariant> {
                              const QVariantMap map = arguments.toMap();
                              // Built for every method, whether or not it uses a size; a missing
                              // width or height becomes 0 through toInt.
                              const QSize sizeArgument(map.value(QStringLiteral("width")).toInt(),
                                                       map.value(QStringLiteral("height")).toInt());
                              // Logged before dispatch, so an unknown method still shows up in
                              // calls before the throw.
                              calls << method;
                              // "waitUntilReadyToShow" is accepted and does nothing; any name not
                              // listed throws "unimplemented".
                              if (method == QLatin1String("setTitle"))
                                  title = map.value(QStringLiteral("title")).toString();
                              else if (method == QLatin1String("setSize"))
                                  size = sizeArgument;
                              else if (method == QLatin1String("setMinimumSize"))
                                  minimumSize = sizeArgument;
                              else if (method == QLatin1String("center"))
                                  centred = true;
                              else if (method == QLatin1String("show"))
                                  shown = true;
                              else if (method == QLatin1String("focus"))
                                  focused = true;
                              else if (method == QLatin1String("setIcon"))
                                  iconPath = map.value(QStringLiteral("path")).toString();
                              else if (method != QLatin1String("waitUntilReadyToShow"))
                                  throw engine::PlatformError(QStringLiteral("unimplemented"), method);
                              // Every accepted method answers with an empty QVariant.
                              co_return QVariant();
                          });
}
