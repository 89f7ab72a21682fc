#pragma once

#include <QString>
#include <string>
#include <vector>

namespace engine {

// What an engine is started from: the folders inside "data" and the arguments for the module's entry.
struct EngineProject
{
    QString assetsPath;
    QString icuDataPath;
    QString applicationLibraryPath;
    // UTF-8, without the program path.
    std::vector<std::string> entrypointArguments;
};

// Name of the asset folder inside "data".
inline constexpr const char *kAssetFolderName = "bundle";

} // namespace engine
