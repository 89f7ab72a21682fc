#include "services/print/amount_words_service.h"

#include <gtest/gtest.h>

#include <limits>

TEST(AmountWordsTest, IndianNumberingWithPaise)
{
    struct Case
    {
        double amount;
        const char *words;
    };
    const Case cases[] = {
        {0, "Rupees Zero Only"},
        {0.5, "Rupees and Fifty Paise Only"},
        {7, "Rupees Seven Only"},
        {21, "Rupees Twenty One Only"},
        {101, "Rupees One Hundred and One Only"},
        {999, "Rupees Nine Hundred and Ninety Nine Only"},
        {1005, "Rupees One Thousand Five Only"},
        {1105, "Rupees One Thousand One Hundred and Five Only"},
        {1050.75, "Rupees One Thousand Fifty and Seventy Five Paise Only"},
        {12345, "Rupees Twelve Thousand Three Hundred and Forty Five Only"},
        {100001, "Rupees One Lakh One Only"},
        {250000.5, "Rupees Two Lakh Fifty Thousand and Fifty Paise Only"},
        {1234567.89,
         "Rupees Twelve Lakh Thirty Four Thousand Five Hundred and Sixty Seven and Eighty Nine Paise Only"},
        {10000000, "Rupees One Crore Only"},
        {12345678,
         "Rupees One Crore Twenty Three Lakh Forty Five Thousand Six Hundred and Seventy Eight Only"},
        {1000000000000, "Rupees One Lakh Crore Only"},
        {2.675, "Rupees Two and Sixty Seven Paise Only"},
        // A fraction that rounds to a whole rupee carries into it.
        {12.999, "Rupees Thirteen Only"},
        {0.996, "Rupees One Only"},
        {99999.996, "Rupees One Lakh Only"},
        // Purchase corrections can leave a negative total.
        {-1250.5, "Minus Rupees One Thousand Two Hundred and Fifty and Fifty Paise Only"},
        {999999999999999.0,
         "Rupees Nine Crore Ninety Nine Lakh Ninety Nine Thousand Nine Hundred and Ninety Nine "
         "Crore Ninety Nine Lakh Ninety Nine Thousand Nine Hundred and Ninety Nine Only"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AmountWordsService::toWords(c.amount).toStdString(), c.words) << c.amount;
}

TEST(AmountWordsTest, WhatIsNoSumOfMoneyIsRefused)
{
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), 1e15, -1e15, 1e300})
        EXPECT_THROW(AmountWordsService::toWords(bad), std::domain_error) << bad;
}
