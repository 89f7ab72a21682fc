/*
 * Checks the theme's colour pairs against the WCAG 2 contrast formula. luminance linearises each
 * sRGB channel and weights the three channels. contrast adds 0.05 to the lighter and the darker
 * luminance and divides the first by the second, so the result runs from 1 to 21. The first test
 * pins the formula to known values. The second requires every listed text colour to reach 4.5:1 on
 * each background it is drawn on.
 */
#include "components/app_theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// WCAG 2 relative luminance and contrast ratio.
double luminance(const QColor &color)
{
    const auto channel = [](double c) {
        // 0.03928 is the sRGB threshold below which the curve is linear; channels above it go
        // through the 2.4 power curve.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // std::minmax orders the two luminances, so the ratio is the same whichever colour is passed
    // first.
    const auto [dark, light] = std::minmax(la, lb);
    return (light + 0.05) / (dark + 0.05);
}

} // namespace

TEST(AppThemeTest, ContrastIsMeasuredByTheWcagFormula)
{
    EXPECT_NEAR(contrast(Qt::black, Qt::white), 21.0, 1e-9);
    // Grey 0x77 is 119/255 ≈ 0.467, which linearises to about 0.1845. That gives 1.05 / 0.2345 ≈
    // 4.48, just under the 4.5 the next test requires.
    EXPECT_NEAR(contrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

TEST(AppThemeTest, SmallTextRolesReadAtLeastFourAndAHalfToOneOnTheirBackgrounds)
{
    struct Case
    {
        const char *text;
        QColor foreground;
        const char *on;
        QColor background;
    };
    const Case cases[] = {
        {"muted", AppTheme::mutedText(), "surface", AppTheme::surface()},
        {"muted", AppTheme::mutedText(), "background", AppTheme::background()},
        {"muted", AppTheme::mutedText(), "field", AppTheme::surfaceTint()},
        {"muted", AppTheme::mutedText(), "primary tint", AppTheme::primarySoft()},
        {"faint", AppTheme::faintText(), "surface", AppTheme::surface()},
        {"faint", AppTheme::faintText(), "background", AppTheme::background()},
        {"faint", AppTheme::faintText(), "hover", AppTheme::hover()},
        {"success", AppTheme::success(), "surface", AppTheme::surface()},
        {"success", AppTheme::success(), "success tint", AppTheme::successSoft()},
        {"error", AppTheme::errorStrong(), "surface", AppTheme::surface()},
        {"error", AppTheme::errorStrong(), "error tint", AppTheme::errorSoft()},
        {"warning", AppTheme::warningText(), "surface", AppTheme::surface()},
        {"warning", AppTheme::warningText(), "warning tint", AppTheme::warningSoft()},
        {"primary", AppTheme::primary(), "surface", AppTheme::surface()},
        {"primary", AppTheme::primary(), "primary tint", AppTheme::primarySoft()},
        {"secondary", AppTheme::secondary(), "primary tint", AppTheme::primarySoft()},
        {"white", Qt::white, "primary", AppTheme::primary()},
    };
    for (const Case &c : cases) {
        // Each failure message names the role, its hex colour, the background and that
        // background's hex, so a single failing pair can be identified from the output.
        EXPECT_GE(contrast(c.foreground, c.background), 4.5)
            << c.text << " " << c.foreground.name().toStdString() << " on " << c.on << " "
            << c.background.name().toStdString();
    }
}
