#pragma once
// XFontSystem, the text batch: the game's fonts and their shared buffers. The engine's first
// creation step creates it; the game thread's exit deletes it.
// Game thread only; reached through g_pTextBatch.

class XFontSystem {
public:
    XFontSystem();
    virtual ~XFontSystem();
    XFontSystem(const XFontSystem&) = delete;
    XFontSystem& operator=(const XFontSystem&) = delete;
};
