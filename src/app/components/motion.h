#pragma once

// Screen animations can be switched off as a whole (the tests do): every duration and delay given
// through here is then 0, so what an animation ends in is shown at once.
namespace motion {

void setEnabled(bool enabled);
bool enabled();
// `milliseconds` while animations are on, else 0.
int duration(int milliseconds);

} // namespace motion
