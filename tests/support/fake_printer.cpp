/*
 * Stands in for the printing channel: it registers one handler on the messenger, which answers
 * "printPdf" and "shareOrSave" from the preset flags and stores what was accepted. Any other
 * method throws an "unimplemented" PlatformError.
 */
#include "support/fake_printer.h"

#include "engine/messenger.h"
#include "engine/platform_channels.h"

#include <QVariantMap>

void FakePrinter::install(engine::Messenger *messenger)
{
    // The handler captures this, so the FakePrinter has to outlive any call the messenger may
    // still make on this channel.
    messenger->setHandler(QString::fromLatin1(engine::channels::kPrinting),
                          [this](const QString &method, const QVariant &arguments) -> QCoro::Task<QVariant> {
                              const QVariantMap map = arguments.toMap();
                              const QByteArray document = map.value(QStringLiteral("document")).toByteArray();
                              if (method == QLatin1String("printPdf")) {
                                  // Counted before the check, so a cancelled print still counts,
                                  // but its document and job name are left as they were.
                                  ++printCalls;
                                  if (!printAccepted)
                                      co_return false;
                                  printedDocument = document;
                                  printedJobName = map.value(QStringLiteral("jobName")).toString();
                                  co_return true;
                              }
                              if (method == QLatin1String("shareOrSave")) {
                                  ++shareCalls;
                                  // Failure is checked before acceptance, so shareFails wins even
                                  // when shareAccepted is true.
                                  if (shareFails)
                                      throw engine::PlatformError(QStringLiteral("write-failed"),
                                                                  QStringLiteral("disk full"));
                                  if (!shareAccepted)
                                      co_return false;
                                  sharedDocument = document;
                                  sharedFileName = map.value(QStringLiteral("fileName")).toString();
                                  co_return true;
                              }
                              throw engine::PlatformError(QStringLiteral("unimplemented"), method);
                          });
}
