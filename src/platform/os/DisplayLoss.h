#pragma once
// Whether the connection to the window system was lost. The display layer marks it (from its
// connection's error handler); layers below the display (the GL context) read it so that they
// abandon what lives on the dead connection instead of calling into it, which would wait for
// ever. Any thread.

namespace os {

void MarkDisplayLost();
bool IsDisplayLost();

} // namespace os
