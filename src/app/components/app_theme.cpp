/*
 * Keeps the theme's process-wide state: the asset folder, the icon font family and whether fonts
 * were registered. loadFonts sets that state, and assetFile and iconFontFamily read it, each
 * falling back to a default before it runs. lightTheme builds a palette, a font from the fallback
 * family list, and one style sheet filled from AppTheme's colours. It appends a combo-box arrow
 * rule only when the chevron image could be written to disk.
 */
#include "components/app_theme.h"

#include "components/material_icon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPixmap>
#include <QStandardPaths>

namespace {
// Stays empty unless a font file whose name starts with "MaterialIcons" registers.
QString g_iconFamily;
// The last path passed to loadFonts. Empty means assetFile uses the folder beside the executable.
QString g_assetsPath;
bool g_fontsLoaded = false;
} // namespace

const QStringList &AppTheme::fontFamilies()
{
    // QFont tries these families in list order, so each later entry is used only for what the
    // earlier ones lack.
    static const QStringList families = {QStringLiteral("Inter"),      QStringLiteral("Nirmala UI"),
                                         QStringLiteral("Latha"),      QStringLiteral("Vijaya"),
                                         QStringLiteral("Segoe UI"),   QStringLiteral("Arial"),
                                         QStringLiteral("sans-serif"), QStringLiteral("DejaVu Sans")};
    return families;
}

void AppTheme::loadFonts(const QString &assetsPath)
{
    // The path is stored before the early return. A repeated call therefore changes assetFile's
    // folder but does not register fonts again.
    g_assetsPath = assetsPath;
    if (g_fontsLoaded)
        return;
    const QDir fonts(QDir(assetsPath).filePath(QStringLiteral("assets/fonts")));
    // Only .ttf and .otf files directly inside assets/fonts are read. A missing folder gives an
    // empty list, yet the loaded flag is still set.
    for (const QString &name :
         fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
        const int id = QFontDatabase::addApplicationFont(fonts.filePath(name));
        // A negative id means registration failed, so that file is skipped. If several
        // MaterialIcons files register, the last one listed sets the family.
        if (id >= 0 && name.startsWith(QLatin1String("MaterialIcons"))) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                g_iconFamily = families.front();
        }
    }
    g_fontsLoaded = true;
}

QString AppTheme::assetFile(const QString &relativePath)
{
    // For example, an executable in /opt/app/bin without loadFonts resolves "assets/logo.png" to
    // /opt/app/bin/data/bundle/assets/logo.png.
    const QString root = g_assetsPath.isEmpty()
                             ? QCoreApplication::applicationDirPath() + QStringLiteral("/data/bundle")
                             : g_assetsPath;
    return QDir(root).filePath(relativePath);
}

QString AppTheme::iconFontFamily()
{
    return g_iconFamily.isEmpty() ? QStringLiteral("Material Icons") : g_iconFamily;
}

namespace {

// Style sheets take images from files only: the drop-down chevron is drawn once into the cache folder.
QString chevronImage()
{
    // The static lambda runs once per process. If saving fails, the empty result is kept and
    // lightTheme leaves out the arrow rule from then on.
    static const QString path = [] {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        // When the platform gives no cache location, a folder under the temp directory is used.
        if (folder.isEmpty())
            folder = QDir::temp().filePath(QStringLiteral("korvane-trade-desk"));
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(QStringLiteral("chevron-down.png"));
        const QPixmap chevron =
            material_icon::pixmap(QStringLiteral("expand_more"), AppTheme::mutedText(), 18);
        return chevron.save(file, "PNG") ? file : QString();
    }();
    return path;
}

} // namespace

AppTheme::Theme AppTheme::lightTheme()
{
    Theme theme;
    QPalette &p = theme.palette;
    p.setColor(QPalette::Window, background());
    p.setColor(QPalette::WindowText, text());
    p.setColor(QPalette::Base, surface());
    // The same value as kSurfaceTint.
    p.setColor(QPalette::AlternateBase, color(0xFFFAF9FE));
    p.setColor(QPalette::Text, text());
    p.setColor(QPalette::PlaceholderText, mutedText());
    p.setColor(QPalette::Button, surface());
    p.setColor(QPalette::ButtonText, text());
    p.setColor(QPalette::Highlight, primary());
    p.setColor(QPalette::HighlightedText, surface());
    p.setColor(QPalette::ToolTipBase, text());
    p.setColor(QPalette::ToolTipText, surface());
    p.setColor(QPalette::Link, primary());

    theme.font = QFont(fontFamilies());
    theme.font.setPointSizeF(10);
    theme.font.setStyleStrategy(QFont::PreferAntialias);

    // %1 primary, %2 surface, %3 secondary, %4 error, %5 border, %6 text, %7 muted text, %8 background,
    // %9 primary tint, %10 error tint, %11 error text on its tint
    const QString sheet = QStringLiteral(R"(
QWidget#Surface, QFrame[card="true"] {
    background: %2; border: 1px solid %5; border-radius: 16px;
}
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit {
    background: %2; border: 1px solid %5; border-radius: 10px; padding: 8px 12px; color: %6;
    selection-background-color: %1;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QSpinBox:focus,
QDoubleSpinBox:focus, QDateEdit:focus { border: 2px solid %1; padding: 7px 11px; }
QComboBox::drop-down { border: none; width: 30px; subcontrol-origin: padding; subcontrol-position: center right; }
QComboBox QAbstractItemView { background: %2; border: 1px solid %5; border-radius: 8px; padding: 4px;
    selection-background-color: %9; selection-color: %6; outline: none; }
QLineEdit[error="true"], QPlainTextEdit[error="true"], QComboBox[error="true"] { border: 2px solid %4; padding: 7px 11px; }
QPushButton {
    background: %1; color: white; border: 1px solid %1; border-radius: 10px; padding: 9px 18px;
    font-weight: 600;
}
QPushButton:hover { background: %3; border-color: %3; }
QPushButton:pressed { background: #3D1DA8; border-color: #3D1DA8; }
QPushButton:focus { border: 1px solid %3; }
QPushButton:disabled { background: #C9BFF0; border-color: #C9BFF0; color: #F4F1FF; }
QPushButton[flat="true"] { background: transparent; border-color: transparent; color: %1; }
QPushButton[flat="true"]:hover { background: %9; border-color: %9; }
QPushButton[secondary="true"] { background: %2; color: %1; border: 1px solid %5; }
QPushButton[secondary="true"]:hover { background: %9; }
QDialog { background: %2; }
QToolTip { background: %6; color: white; border: none; padding: 6px 8px; border-radius: 6px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: #D6D2E6; border-radius: 4px; min-height: 28px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
QLabel[muted="true"] { color: %7; }
QLabel[error="true"] { color: %4; }
QLabel[role="display"] { font-size: 26px; font-weight: 700; color: %6; }
QLabel[role="title"] { font-size: 20px; font-weight: 700; color: %6; }
QLabel[role="caption"] { font-size: 12px; font-weight: 600; color: %7; }
QLabel[role="field"] {
    background: %8; border: 1px solid %5; border-radius: 8px; padding: 9px 12px; color: %6;
}
QLabel[role="errorNotice"] {
    background: %10; border: 1px solid #F7CCD3; border-radius: 8px; padding: 9px 12px; color: %11;
}
)")
                              .arg(primary().name(), surface().name(), secondary().name(), error().name(),
                                   border().name(), text().name(), mutedText().name(), background().name(),
                                   primarySoft().name(), errorSoft().name(), color(kErrorStrong).name());
    theme.styleSheet = sheet;
    // fromNativeSeparators turns Windows backslashes into forward slashes for the style sheet's
    // url(). The rule is appended after the main sheet.
    if (const QString chevron = chevronImage(); !chevron.isEmpty())
        theme.styleSheet +=
            QStringLiteral("QComboBox::down-arrow { image: url(%1); width: 18px; height: 18px; }")
                .arg(QDir::fromNativeSeparators(chevron));
    return theme;
}
