/*
 * Turns the raw UTF-16 command line into the module's UTF-8 arguments. It also holds the DPI
 * scaling and title-bar arithmetic the window uses.
 */
#include "runner/runner_utils.h"

namespace runner {

namespace {
constexpr std::size_t kMaxArgumentLength = 32767;

// UTF-16 to UTF-8; false on an unpaired surrogate.
bool utf16ToUtf8(const std::u16string &in, std::string &out)
{
    out.clear();
    // At most kMaxArgumentLength code units are read; a high surrogate left last by that cut
    // counts as unpaired.
    const std::size_t n = std::min(in.size(), kMaxArgumentLength);
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= n || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF)
                return false;
            // A pair joins into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        // One to four bytes by range: 0x41 gives 41, 0xE9 gives C3 A9.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}
} // namespace

std::vector<std::string> toModuleArguments(const std::vector<std::u16string> &commandLine)
{
    std::vector<std::string> result;
    // Index 0 is the program itself in both command-line sources and is skipped. An argument that
    // fails to convert becomes empty, so later arguments keep their positions.
    for (std::size_t i = 1; i < commandLine.size(); ++i) {
        std::string utf8;
        if (!utf16ToUtf8(commandLine[i], utf8))
            utf8.clear();
        result.push_back(std::move(utf8));
    }
    return result;
}

double scaleFactorForDpi(unsigned dpi)
{
    // 144 gives 1.5; 0 falls back to 1.0.
    return dpi == 0 ? 1.0 : static_cast<double>(dpi) / 96.0;
}

PhysicalGeometry scaleToPhysical(QPoint origin, QSize size, unsigned dpi)
{
    // At 120 dpi the factor is 1.25, so origin (10, 10) becomes (12, 12) and 1280x720 becomes
    // 1600x900.
    const double f = scaleFactorForDpi(dpi);
    // Truncated to whole pixels, as the window is created.
    return {QPoint(static_cast<int>(origin.x() * f), static_cast<int>(origin.y() * f)),
            QSize(static_cast<int>(size.width() * f), static_cast<int>(size.height() * f))};
}

std::optional<bool> useDarkTitleBar(std::optional<unsigned long> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    // A stored 0 means dark. With no reading the result is nullopt, and the caller leaves the
    // title bar as it is.
    return *appsUseLightTheme == 0;
}

} // namespace runner
