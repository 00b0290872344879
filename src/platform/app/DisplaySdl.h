#pragma once
// The display over SDL2: one SDL window for each native window, the desktop's size and
// refresh rate, the mouse and keyboard. SDL wants its windows handled on the thread that set
// its video up, so changes asked from other threads wait for the next PumpEvents there, and
// the cursor and key queries answer from what the last pump saw.

#include "platform/app/Display.h"

#include <memory>

namespace app {

// Null when SDL cannot open a display (none there, or no video driver). With 'openGLWindows'
// the windows are made for OpenGL when SDL can load it.
std::unique_ptr<Display> OpenSdlDisplay(bool openGLWindows = false);

} // namespace app
