#pragma once
// XFontSystem, the text batch: the game's twelve fonts (by FONTTYPE) and the immediate-mode
// buffers every font draws through, room for 2048 glyph quads with their index pattern built
// once. The engine's first creation step creates it; Init, when the scene's HUD screens load,
// creates the fonts and loads each one the scene names; the game thread's exit deletes it.
// The scene gives the italic slant and the engine the gamepad query (button tags draw as
// buttons while a gamepad is active). Game thread only; reached through g_pTextBatch.

#include "core/TAutoPtr.h"
#include "render/XFont.h"

#include <cstdint>

class XIndexBufferImmediateMode;
class XVertexBufferImmediateMode;

// The font slots.
constexpr int kFontCount = 12;
constexpr int kButtonFont = 4;

class XFontSystem {
public:
    static constexpr int kBatchQuads = 2048;

    XFontSystem();
    virtual ~XFontSystem();
    XFontSystem(const XFontSystem&) = delete;
    XFontSystem& operator=(const XFontSystem&) = delete;

    // Does nothing once the fonts exist. Creates them and the buffers, then loads font i from
    // names[i] when that is a non-empty name (count: how many names there are).
    void Init(const char* const* names, int count);
    bool IsInitialised() const { return m_initialised; }
    // The font of a slot, or null outside 0..11 and before Init.
    XFont* GetFont(int index) const;

    void SetItalicSlantAngle(float angle) { m_italicSlant = angle; }
    float GetItalicSlantAngle() const { return m_italicSlant; }
    void SetGamepadQuery(bool (*query)()) { m_gamepadQuery = query; }
    bool IsGamepadActive() const { return m_gamepadQuery && m_gamepadQuery(); }

    // Every font's open batch draws what it holds and closes, however deep it was opened.
    void FlushBatches();

    // the shared batch memory
    XScreenVertex* LockVertices();
    void UnlockVertices();
    const uint16_t* GetIndices() const;

private:
    TAutoPtr<XFont> m_fonts[kFontCount];
    TAutoPtr<XIndexBufferImmediateMode> m_indices;
    TAutoPtr<XVertexBufferImmediateMode> m_vertices;
    bool m_initialised = false;
    float m_italicSlant = 0.0f;
    bool (*m_gamepadQuery)() = nullptr;
};
