#pragma once
// The game's own UI icons, added to the UI's built-in ones: "horse", a horse's head and
// neck in profile.

namespace gallop::art {

// Adds the game's icons to the UI (once; again does nothing). Call before the renderer starts.
void addIcons();

} // namespace gallop::art
