#pragma once

#include <QPoint>
#include <QSize>

#include <optional>
#include <string>
#include <vector>

namespace runner {

// Command-line arguments for the module: the program path dropped, each UTF-16 argument as UTF-8.
// An argument that does not convert (a lone surrogate) becomes empty; at most 32,767 code units are read.
std::vector<std::string> toModuleArguments(const std::vector<std::u16string> &commandLine);

// Physical geometry of a window given in logical pixels on a monitor of the given DPI (96 = 100 %).
struct PhysicalGeometry
{
    QPoint origin;
    QSize size;
};
double scaleFactorForDpi(unsigned dpi);
PhysicalGeometry scaleToPhysical(QPoint origin, QSize size, unsigned dpi);

// Title-bar theme from the "AppsUseLightTheme" value: dark when it is 0, light otherwise,
// no decision when the value could not be read.
std::optional<bool> useDarkTitleBar(std::optional<unsigned long> appsUseLightTheme);

} // namespace runner
