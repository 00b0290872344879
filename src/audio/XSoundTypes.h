#pragma once
// What the sound front end hands the sound system at start-up, the key a cue carries back to
// whoever started it, and the listener the banks hear the world through.

#include "core/XVector.h"
#include "objects/XObjectHandle.h"

#include <cstdint>

struct XResourcePathState;

// The object that started a cue; null for none. Cues only compare keys and hand them back, so a
// cue never keeps an object that may be gone by the time it ends.
using XSoundKey = XObjectHandle;

// Which output the sound system plays through.
enum class XSoundOutput { Null, Device, Loopback };

struct XSoundStartupParams {
    uint32_t m_lookAheadMs = 300;
    float m_worldUnitsPerMetre = 3.2808399f;   // the world is measured in feet
    int32_t m_speakerLayout = 0;               // 0 stereo, 1 quadraphonic, 2 5.1, 3 7.1
    const char* m_projectName = "Quennar";     // base name of the global settings file
    int32_t m_pathKind = 13;                   // the sound folder
    // Where files are found, how output is made, and who hears about missing banks.
    const XResourcePathState* m_pPaths = nullptr;
    XSoundOutput m_output = XSoundOutput::Null;
    void (*m_reportMediaError)(const char* path) = nullptr;
};

struct XSoundListener {
    Vec3 m_position;
    Vec3 m_velocity;
    Vec3 m_front{0.0f, 0.0f, 1.0f};
    Vec3 m_top{0.0f, 0.0f, 1.0f};
};

// Told when a cue that carries a key ends, or is stopped by its key.
class XCueCompletionListener {
public:
    virtual ~XCueCompletionListener() = default;
    virtual void OnCueFinished(int cueIndex, XSoundKey key) = 0;
};
