#pragma once
// XSoundEmitter, where a placed sound comes from: position, velocity and the front and top
// vectors, in world units. A placed sound object owns one; every cue that plays on it, queued or
// active, holds a counted reference, so the emitter outlives the cues that read it.
// Game thread only.

#include "core/XRefCounted.h"
#include "core/XVector.h"

class XSoundEmitter : public XRefCounted {
public:
    Vec3 m_position;
    Vec3 m_velocity;
    Vec3 m_front{0.0f, 0.0f, 1.0f};
    Vec3 m_top{0.0f, 0.0f, 1.0f};
};
