#pragma once
// The names of the binding codes that prompts and the controls screen show: keyboard codes
// 0..255 and the mouse buttons 256..258. Constant data, any thread.

// The name of the code; the empty text for a code without one (never null).
const char* GetKeyName(int code);
