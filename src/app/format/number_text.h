#pragma once

#include <QString>

// Numbers written and read as plain text (quantities, levels, rates in form fields).

// The shortest decimal that reads back as the same real, with ".0" on whole numbers: 10 -> "10.0",
// 12.5 -> "12.5", 0.1 -> "0.1"; exponent form below 1e-6 and from 1e21 on ("1.5e-7", "1e+21");
// "NaN", "Infinity", "-Infinity".
QString plainNumberText(double value);

// What a form field holds when read strictly as a number.
struct NumberReading final
{
    enum class Status
    {
        Number,     // value holds it
        Empty,      // nothing but blanks
        NotANumber, // letters, stray signs or separators, a decimal comma
        NotFinite,  // "inf", "Infinity", "nan" and the like: never a number
        OutOfRange, // digits beyond what a real holds ("1e400", "1e-400")
    };

    Status status = Status::Empty;
    double value = 0.0; // only for Number; never -0.0

    bool isNumber() const { return status == Status::Number; }
};

// Reads a decimal number: blanks around it, an optional sign, ASCII digits with an optional decimal
// point and an optional exponent ("1.5", "-5", ".5", "2e3"). Commas are taken as digit grouping only
// when they group the whole part in the Indian ("1,00,000") or the international ("100,000") way, where
// either reading gives the same number; anything else with a comma ("1,5", "12,50", "1,0000") is not a
// number, since it may be meant as a decimal comma. Never uses the machine's locale.
NumberReading readNumber(const QString &text);
