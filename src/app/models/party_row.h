#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// A buyer or seller as the lists show and search them. The record itself, for the forms, comes from
// BuyerController::findBuyer or SellerController::findSeller.
struct PartyRow final
{
    std::int64_t id = 0;
    QString name{};
    std::optional<QString> phone{}; // none when absent or empty
    std::optional<QString> email{};
    bool isActive = true;

    bool operator==(const PartyRow &) const = default;
};
