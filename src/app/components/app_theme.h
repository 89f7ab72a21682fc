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
    static constexpr QRgb kSuccess = 0xFF187C54; // dark enough for small text on white and its tint
    static constexpr QRgb kWarning = 0xFFE8A317;
    static constexpr QRgb kSuccessSoft = 0xFFE6F6EE;   // tint behind success text and chips
    static constexpr QRgb kWarningSoft = 0xFFFFF4DC;   // tint behind warning icons
    static constexpr QRgb kWarningText = 0xFF92660E;   // amber text on that tint
    static constexpr QRgb kInfo = 0xFF3B82F6;          // neutral accent (charts, info icons)
    static constexpr QRgb kHover = 0xFFF7F5FF;         // lighter highlight under the pointer
    static constexpr QRgb kPrimaryBorder = 0xFFD8CCFD; // thin accent border of selected items
    static constexpr QRgb kBrandDark = 0xFF241458;     // deep violet of brand panels
    static constexpr QRgb kScrim = 0x73140F2A;         // dimming behind modal dialogs
    static constexpr QRgb kFaintText = 0xFF716B91;    // section titles and hints (4.5:1 on the light grounds)
    static constexpr QRgb kBrandAccent = 0xFFC9B8FF;  // lavender text and icons on brand panels
    static constexpr QRgb kPrimaryMuted = 0xFF9C7CF7; // a primary button while it waits
    static constexpr QRgb kBorderStrong = 0xFFDAD7E5; // outline of white buttons
    static constexpr QRgb kSurfaceTint = 0xFFFAF9FE;  // fields at rest, table headings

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
    static QColor success() { return color(kSuccess); }
    static QColor successSoft() { return color(kSuccessSoft); }
    static QColor warning() { return color(kWarning); }
    static QColor warningSoft() { return color(kWarningSoft); }
    static QColor warningText() { return color(kWarningText); }
    static QColor errorStrong() { return color(kErrorStrong); }
    static QColor info() { return color(kInfo); }
    static QColor hover() { return color(kHover); }
    static QColor primaryBorder() { return color(kPrimaryBorder); }
    static QColor brandDark() { return color(kBrandDark); }
    static QColor scrim() { return color(kScrim); }
    static QColor faintText() { return color(kFaintText); }
    static QColor brandAccent() { return color(kBrandAccent); }
    static QColor primaryMuted() { return color(kPrimaryMuted); }
    static QColor borderStrong() { return color(kBorderStrong); }
    static QColor surfaceTint() { return color(kSurfaceTint); }

    static const QStringList &fontFamilies();
    static Theme lightTheme();

    // Registers the bundled fonts and remembers the asset folder; safe to call more than once.
    static void loadFonts(const QString &assetsPath);
    // A file of the asset folder ("assets/logo.png"); before loadFonts, the folder beside the executable.
    static QString assetFile(const QString &relativePath);
    // The Material icon font, once loaded.
    static QString iconFontFamily();
};
