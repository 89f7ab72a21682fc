#pragma once

#include <QMap>
#include <QString>

namespace engine {
class Messenger;
}

// An in-memory credential store. While failing is set, every operation fails with a PlatformError.
class FakeCredentialStore final
{
public:
    void install(engine::Messenger *messenger);

    QMap<QString, QString> values;
    bool failing = false;
};
