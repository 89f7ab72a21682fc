#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

// The light theme: colours, fonts and one application style sheet built from them.
class AppTheme final
{
public:
    struct Theme
    {
        QPalette palette;
        QString styleSheet;
        QFont font;
    };

    static constexpr QRgb kPrimary = 0xFF6D3DF5;
    static constexpr QRgb kSecondary = 0xFF4C25C9;
    static constexpr QRgb kBackground = 0xFFF7F7FC;
    static constexpr QRgb kSurface = 0xFFFFFFFF;
    static constexpr QRgb kError = 0xFFE5485D;
    static constexpr QRgb kBorder = 0xFFE6E4F0;
    static constexpr QRgb kPrimarySoft = 0xFFF1ECFF; // tint behind primary icons and flat buttons
    static constexpr QRgb kErrorSoft = 0xFFFDECEF;   // tint behind error icons and messages
    static constexpr QRgb kErrorStrong = 0xFFC22F46; // error text on the soft tint
    static constexpr QRgb kText = 0xFF1C1B29;
    static constexpr QRgb kMutedText = 0xFF6B6880;
    static constexpr QRgb kSuccess = 0xFF1F9D6B;
    static constexpr QRgb kWarning = 0xFFE8A317;

    static QColor color(QRgb rgb) { return QColor::fromRgba(rgb); }
    static QColor primary() { return color(kPrimary); }
    static QColor secondary() { return color(kSecondary); }
    static QColor background() { return color(kBackground); }
    static QColor surface() { return color(kSurface); }
    static QColor error() { return color(kError); }
    static QColor border() { return color(kBorder); }
    static QColor primarySoft() { return color(kPrimarySoft); }
    static QColor errorSoft() { return color(kErrorSoft); }
    static QColor text() { return color(kText); }
    static QColor mutedText() { return color(kMutedText); }

    static const QStringList &fontFamilies();
    static Theme lightTheme();

    // Registers the bundled fonts and remembers the asset folder; safe to call more than once.
    static void loadFonts(const QString &assetsPath);
    // A file of the asset folder ("assets/logo.png"); before loadFonts, the folder beside the executable.
    static QString assetFile(const QString &relativePath);
    // The Material icon font, once loaded.
    static QString iconFontFamily();
};
