#pragma once

#include <QString>

// Amounts and numbers as the screens show them. Rounding is to the nearest, halves away from zero, on
// the exact stored value (1.005 is slightly below 1.005 and gives 1.00); a result that rounds to zero
// never carries a minus sign.

// The value with exactly `decimals` decimals and no grouping: 1234.5 -> "1234.50".
QString formatFixed(double value, int decimals);

// Indian digit grouping, "#,##,##0.00" for two decimals: 12345678.9 -> "1,23,45,678.90".
QString formatIndianGrouped(double value, int decimals = 2);

// The Indian-locale currency without decimals (dashboard, copilot): "₹1,23,45,678", "-₹1,250".
QString formatRupeesWhole(double value);

// The Indian-locale currency with two decimals: "₹1,23,45,678.00", "-₹1,250.50".
QString formatRupeesIndian(double value);
