#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace engine {
class Messenger;
}

// Answers every file dialog with a preset path, or null as a cancelled dialog does.
class FakeFileSelector final
{
public:
    void install(engine::Messenger *messenger);

    std::optional<QString> nextPath;
    // The last dialog asked for: "openFile", "saveFile" or "pickFolder", and its arguments.
    QString lastMethod;
    QVariantMap lastArguments;
    int calls = 0;
};
