#pragma once

#include <QString>

// The debug log. Never give it a secret.
void debugLog(const QString &text);
