/*
 * Builds the light theme from the colour constants: a palette, a font with a list of fallback
 * families, and one style sheet whose placeholders are filled with the same colours. loadFonts
 * registers the bundled font files once per process and records the icon font's family.
 * iconFontFamily then returns that family.
 */
#include "core/app_theme.h"

#include <QDir>
#include <QFontDatabase>

namespace {
// Stays empty until a file whose name starts with MaterialIcons registers and reports at least one
// family.
QString g_iconFamily;
bool g_fontsLoaded = false;
} // namespace

// QFont tries these families in order, so the order is the order of preference.
const QStringList &AppTheme::fontFamilies()
{
    static const QStringList families = {
        QStringLiteral("Inter"),     QStringLiteral("Nirmala UI"), QStringLiteral("Latha"),
        QStringLiteral("Vijaya"),    QStringLiteral("Segoe UI"),   QStringLiteral("Arial"),
        QStringLiteral("sans-serif"), QStringLiteral("DejaVu Sans")};
    return families;
}

void AppTheme::loadFonts(const QString &assetsPath)
{
    // The flag is set after the loop even when the folder is missing or no file registers, so a
    // later call with another path changes nothing.
    if (g_fontsLoaded)
        return;
    const QDir fonts(QDir(assetsPath).filePath(QStringLiteral("assets/fonts")));
    for (const QString &name : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
        const int id = QFontDatabase::addApplicationFont(fonts.filePath(name));
        // A negative id means the file failed to register; it is skipped, and the remaining files
        // still load.
        if (id >= 0 && name.startsWith(QLatin1String("MaterialIcons"))) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                g_iconFamily = families.front();
        }
    }
    g_fontsLoaded = true;
}

QString AppTheme::iconFontFamily()
{
    // Before loadFonts, or when no icon file registered, the fixed family name is returned
    // instead.
    return g_iconFamily.isEmpty() ? QStringLiteral("Material Icons") : g_iconFamily;
}

AppTheme::Theme AppTheme::lightTheme()
{
    Theme theme;
    QPalette &p = theme.palette;
    p.setColor(QPalette::Window, background());
    p.setColor(QPalette::WindowText, text());
    p.setColor(QPalette::Base, surface());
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

    // The list constructor gives the font every family above as candidates rather than only the
    // first.
    theme.font = QFont(fontFamilies());
    theme.font.setPointSizeF(10);
    theme.font.setStyleStrategy(QFont::PreferAntialias);

    // The placeholders follow the order of the arg call: %1 primary, %2 surface, %3 secondary, %4
    // error, %5 border, %6 text, %7 muted text. A new colour needs both a %8 in the sheet and a
    // new argument. The literal hex colours in the sheet do not follow the constants.
    const QString sheet = QStringLiteral(R"(
QWidget#Surface, QFrame[card="true"] {
    background: %2; border: 1px solid %5; border-radius: 14px;
}
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit {
    background: %2; border: 1px solid %5; border-radius: 10px; padding: 8px 12px; color: %6;
    selection-background-color: %1;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QSpinBox:focus,
QDoubleSpinBox:focus, QDateEdit:focus { border: 2px solid %1; padding: 7px 11px; }
QLineEdit[error="true"] { border: 2px solid %4; padding: 7px 11px; }
QPushButton {
    background: %1; color: white; border: none; border-radius: 10px; padding: 10px 18px; font-weight: 600;
}
QPushButton:hover { background: %3; }
QPushButton:disabled { background: #C9BFF0; color: #F4F1FF; }
QPushButton[flat="true"] { background: transparent; color: %1; }
QPushButton[flat="true"]:hover { background: #F1ECFF; }
QPushButton[secondary="true"] { background: %2; color: %1; border: 1px solid %5; }
QPushButton[secondary="true"]:hover { background: #F6F3FF; }
QDialog { background: %2; }
QToolTip { background: %6; color: white; border: none; padding: 6px 8px; border-radius: 6px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: #D6D2E6; border-radius: 4px; min-height: 28px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
QLabel[muted="true"] { color: %7; }
QLabel[error="true"] { color: %4; }
)")
                              .arg(primary().name(), surface().name(), secondary().name(), error().name(),
                                   border().name(), text().name(), mutedText().name());
    theme.styleSheet = sheet;
    return theme;
}
