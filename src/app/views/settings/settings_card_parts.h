#pragma once

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

// Pieces the settings screen's cards share.
namespace settings_card {

// Muted, wrapping text.
QLabel *muted(const QString &text, QWidget *parent, int size = 12);

// A card's head: an icon on a soft tint, the title, the subtitle (when given) and a trailing widget (a
// badge or chip) at the top right.
void addHead(QVBoxLayout *into, QWidget *card, const QString &icon, const QString &title,
             const QString &subtitle, QWidget *trailing = nullptr);

} // namespace settings_card
