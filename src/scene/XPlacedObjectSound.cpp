/*
 * Keeps a sound emitter in step with its placed object and plays cues through it. PostUpdate
 * copies place, motion and axes to the emitter once the base class has run, and PlayCueOnEmitter
 * does the same just before a cue starts. Deactivation and destruction both stop the emitter's
 * cues while the scene sound exists.
 */
#include "scene/XPlacedObjectSound.h"

#include "core/XGlobalManagers.h"
#include "scene/XSceneSound.h"
#include "scene/XSoundEmitter.h"

#include <cmath>

namespace {

// Divides by the length plus the smallest normal float, so a zero vector stays zero.
Vec3 NormalisedOrZero(const Vec3& v)
{
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) + 1.1754944e-38f;
    return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

XPlacedObjectSound::XPlacedObjectSound() : m_pEmitter(new XSoundEmitter())
{
    m_pEmitter->AddRef();
}

XPlacedObjectSound::~XPlacedObjectSound()
{
    // Cues stop before the release below gives up this object's reference to the emitter.
    if (g_pSceneSound)
        g_pSceneSound->StopEmitterCues(m_pEmitter);
    m_pEmitter->Release();
}

void XPlacedObjectSound::Deactivate()
{
    if (g_pSceneSound) {
        g_pSceneSound->StopEmitterCues(m_pEmitter);
        // Cues keyed by this object's handle are stopped as well as those on the emitter.
        g_pSceneSound->StopCuesByKey(XObjectHandle::Of(this));
    }
    XPlacedObject::Deactivate();
}

void XPlacedObjectSound::PostUpdate()
{
    XPlacedObject::PostUpdate();
    UpdateEmitter();
}

void XPlacedObjectSound::UpdateEmitter()
{
    const Mat4& matrix = GetPlacement().matrix;
    m_pEmitter->m_position = GetPosition();
    m_pEmitter->m_velocity = GetVelocity();
    // Front is the negated second matrix row, top the third, both scaled to length 1.
    m_pEmitter->m_front = NormalisedOrZero(-matrix.GetRow(1));
    m_pEmitter->m_top = NormalisedOrZero(matrix.GetRow(2));
}

bool XPlacedObjectSound::PlayCueOnEmitter(int bank, const char* cue)
{
    if (!g_pSceneSound || !cue || !*cue)
        return false;
    UpdateEmitter();
    return g_pSceneSound->PlayEmitterCue(bank, cue, m_pEmitter);
}
