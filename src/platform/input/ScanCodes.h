#pragma once
// The engine's key codes of the keys a keyboard reports by their USB usage (SDL's scan codes):
// the DirectInput numbering, on the codes the engine's key-name table names. Layout-free: a key
// keeps its code whatever the keyboard layout prints on it.

#include <cstdint>

namespace input {

// The engine code of a USB usage; 0 for a key the engine does not know.
uint8_t KeyCodeOfUsage(int usage);

} // namespace input
