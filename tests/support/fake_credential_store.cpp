#include "support/fake_credential_store.h"

#include "engine/messenger.h"
#include "engine/platform_channels.h"

#include <QVariantMap>

// Registers a coroutine handler on the credential-store channel that serves read, write and delete
// from the values map, keyed by the "key" argument.
void FakeCredentialStore::install(engine::Messenger *messenger)
{
    messenger->setHandler(QString::fromLatin1(engine::channels::kCredentialStore),
                          [this](const QString &method, const QVariant &arguments) -> QCoro::Task<QVariant> {
                              // The failing flag is checked before the method is looked at, so
                              // while it is set even unknown methods report the locked-store
                              // error.
                              if (failing)
                                  throw engine::PlatformError(
                                      QStringLiteral("credential-store-error"),
                                      QStringLiteral("The credential store is locked"));
                              const QVariantMap map = arguments.toMap();
                              const QString key = map.value(QStringLiteral("key")).toString();
                              if (method == QLatin1String("read"))
                                  co_return values.contains(key) ? QVariant(values.value(key)) : QVariant();
                              if (method == QLatin1String("write"))
                                  values.insert(key, map.value(QStringLiteral("value")).toString());
                              else if (method == QLatin1String("delete"))
                                  values.remove(key);
                              else
                                  throw engine::PlatformError(QStringLiteral("unimplemented"), method);
                              // Both write and delete answer with a null QVariant.
                              co_return QVariant();
                          });
}
