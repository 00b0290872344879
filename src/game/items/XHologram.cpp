/*
 * Turns a decoy's touches, finished sequences and received network values into sounds, flags and
 * hidden sub-meshes. A touch is not acted on in the collision callback but posted as an event,
 * which comes back through the event table. For the network, registration ties the placement and
 * the drawn flags to variables by address; capturing refreshes those members on the sending side,
 * and the variable listener applies them on the receiving side. The first registration has to come
 * before a capture, since until then there are no sub-mesh flags to fill.
 */
#include "game/items/XHologram.h"

#include "anim/XAnimSequence.h"
#include "audio/XGameSound.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "net/XDistributedObjectManager.h"
#include "objects/XSceneStates.h"
#include "objects/XTraitEnums.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "scene/XDestructible.h"

#include <cmath>
#include <cstring>

QDV_EVENT_TABLE(XHologram, XPlacedObjectMesh,
    QDV_ON_STATE_MESSAGES(STATE_ANY_STATE,
        QDV_ON_MESSAGE(MESSAGE_HOLOGRAM_COLLISION, &XHologram::OnHologramCollision),
        QDV_ON_MESSAGE(MESSAGE_SEQUENCE_END, &XHologram::OnSequenceEnd)),
    QDV_ON_STATE(STATE_DEATH, &XHologram::OnDeathState))

XHologram::XHologram()
{
    m_distributed.SetSceneObject(this);
}

XHologram::~XHologram() = default;

void XHologram::SetOwner(XSceneObject* owner)
{
    m_owner = XObjectHandle::Of(owner);
}

XSceneObject* XHologram::GetOwner() const
{
    return m_owner.Resolve();
}

void XHologram::OnCollision(XPlacedObject* other)
{
    PostDelayedEvent(MESSAGE_HOLOGRAM_COLLISION, this, nullptr, false, other, 0.0f);
}

bool XHologram::OnHologramCollision(XSceneEvent& event)
{
    // Only a humanoid's touch sounds; the event goes on to the placed mesh either way.
    if (!DynamicCast(event.object, TypeId::XHumanoid))
        return false;
    // A touch inside the interval does not restart the timer, so steady contact still sounds
    // again: touches at 0 s and 1.3 s play the cue, one at 1.0 s does not.
    if (m_collisionSoundTimer.IsRunningWithin(kCollisionCueInterval))
        return false;
    m_collisionSoundTimer.Start();
    PlayCollisionCue();
    return false;
}

void XHologram::PlayCollisionCue()
{
    if (g_pGameSound)
        g_pGameSound->PlayCue(SOUND_BANK_SFX, kCollisionCue, {});
}

// The cast is unchecked, so whoever sends MESSAGE_SEQUENCE_END must pass an XAnimSequence or null
// as the argument. The flag is only ever set here; no later sequence clears it.
bool XHologram::OnSequenceEnd(XSceneEvent& event)
{
    const auto* sequence = static_cast<const XAnimSequence*>(event.argument);
    if (sequence && sequence->GetSequence() == ANIM_SEQ_ACTIVATE)
        m_activated = true;
    return true;
}

// Returning true ends the event here, where false would pass it on to the placed mesh.
bool XHologram::OnDeathState(XSceneEvent&)
{
    return true;
}

void XHologram::AddFrameState(XFrameHasher& hasher) const
{
    XPlacedObjectMesh::AddFrameState(hasher);
    hasher.AddBool(m_expired);
    hasher.AddBool(m_activated);
    hasher.AddBool(m_deployed);
    hasher.AddFloat(m_lifespan);
    hasher.AddI32(m_maxCount);
    hasher.AddBool(m_lifetimeTimer.IsRunning());
    // A stopped timer counts as 0, so a leftover elapsed time cannot make two otherwise equal
    // holograms hash differently.
    hasher.AddFloat(m_lifetimeTimer.IsRunning() ? m_lifetimeTimer.GetElapsed() : 0.0f);
    hasher.AddBool(m_collisionSoundTimer.IsRunning());
    hasher.AddU32(m_owner.GetId());
}

// ---- the network -------------------------------------------------------------------------------

bool XHologram::RegisterWithNetwork(XDistributedObjectManager* manager)
{
    if (!manager)
        return false;
    // Checked before the snapshot below, so a repeated call leaves the placement already being
    // sent untouched.
    if (m_distributed.IsRegistered())
        return true;
    m_distributed.SetTypeId(kTypeIdHologram);
    m_distributed.SetReplicationMode(XDistributedObject::REPLICATION_RELIABLE);
    m_networkPlacement = GetPlacement();
    // The variables are made once; they stay with the object across registrations.
    if (m_distributed.GetVariableCount() == 0) {
        m_distributed.AddPlacementVariable(&m_networkPlacement)->SetListener(this);
        m_subMeshes.RemoveAll();
        if (const XMeshObject* mesh = GetMeshObject()) {
            // Children that are not an XMesh are skipped, so indexes count meshes only: mesh,
            // other, mesh gives sub-meshes 0 and 1.
            for (XFileObjectTyped* typed : mesh->GetSubMeshes()) {
                if (auto* subMesh = XCast<XMesh>(typed))
                    m_subMeshes.Add(subMesh);
            }
        }
        m_drawnFlags.SetSize(m_subMeshes.GetCount());
        for (int i = 0; i < m_subMeshes.GetCount(); ++i)
            m_drawnFlags[i] = m_subMeshes[i]->IsVisible();
        for (int i = 0; i < m_subMeshes.GetCount(); ++i) {
            XDistributedVariable* variable = m_distributed.AddBoolVariable(&m_drawnFlags[i]);
            variable->SetListener(this);
        }
    }
    m_subMeshVariables.RemoveAll();
    // Variable 0 is the placement, so sub-mesh i has variable i + 1: with three sub-meshes,
    // variables 1 to 3 land at 0 to 2 here, in step with m_subMeshes. FindSubMeshOf relies on this
    // match. The list is rebuilt on each registration because unregistering empties it.
    for (int i = 1; i < m_distributed.GetVariableCount(); ++i)
        m_subMeshVariables.Add(m_distributed.GetVariable(i));
    // After a refusal the variables remain, and a later attempt reuses them.
    if (!manager->AddObject(&m_distributed))
        return false;
    m_pObjectMgr = manager;
    return true;
}

void XHologram::UnregisterFromNetwork()
{
    m_subMeshVariables.RemoveAll();
    if (!m_distributed.IsRegistered())
        return;
    // Without a network manager any more it still leaves the list and every view.
    if (m_pObjectMgr && !m_pObjectMgr->RemoveObject(&m_distributed))
        m_pObjectMgr->ForgetObject(&m_distributed);
    m_pObjectMgr = nullptr;
}

// Writes into the same members the variables point at, so the arrays must not be resized here.
// Before the first registration both are empty and only the placement is copied.
void XHologram::CaptureNetworkState()
{
    m_networkPlacement = GetPlacement();
    for (int i = 0; i < m_subMeshes.GetCount() && i < m_drawnFlags.GetCount(); ++i)
        m_drawnFlags[i] = m_subMeshes[i]->IsVisible();
}

XMesh* XHologram::FindSubMeshOf(const XDistributedVariable& variable) const
{
    for (int i = 0; i < m_subMeshVariables.GetCount(); ++i) {
        if (m_subMeshVariables[i] == &variable)
            return i < m_subMeshes.GetCount() ? m_subMeshes[i] : nullptr;
    }
    return nullptr;
}

// A changed value on the placement variable matches no sub-mesh and ends without effect.
void XHologram::OnVariableEvent(int event, XDistributedVariable& variable)
{
    if (event == XDistributedVariable::EVENT_PLACEMENT_RECEIVED && m_distributed.GetVariableCount() > 0 &&
        &variable == m_distributed.GetVariable(0)) {
        SetTransform(m_networkPlacement.matrix, false);
        return;
    }
    if (event != XDistributedVariable::EVENT_VALUE_CHANGED)
        return;
    XMesh* subMesh = FindSubMeshOf(variable);
    if (!subMesh)
        return;
    // The host's destructibles hid the sub-mesh: this copy's own rules replay it.
    for (const auto& destructible : GetDestructibles()) {
        for (const auto& rule : destructible->GetRules())
            rule->Trigger(this, subMesh, nullptr, nullptr);
    }
}

// ---- the creation data -------------------------------------------------------------------------

bool IsFinitePlacement(const XPlacement& placement)
{
    for (const auto& row : placement.matrix.m) {
        for (float value : row) {
            if (!std::isfinite(value))
                return false;
        }
    }
    for (const Vec3* v : {&placement.scale, &placement.rotation}) {
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z))
            return false;
    }
    return true;
}

void XHologramNetworkInitMessage::Encode(uint8_t (&bytes)[kSize]) const
{
    WriteFields(bytes + kSkippedBytes);
}

// 'out' points kSkippedBytes into the message, and stepping back lets the offsets count from its
// start, as in Decode. The caller's buffer must therefore begin that far before 'out'.
void XHologramNetworkInitMessage::WriteFields(uint8_t* out) const
{
    uint8_t* bytes = out - kSkippedBytes;
    std::memcpy(bytes + kKindOffset, &kind, sizeof kind);
    std::memcpy(bytes + kPlacementOffset, &placement, sizeof placement);
    // The placement has to fit in the 96 bytes from offset 16 to 112; a larger one would make this
    // unsigned length wrap around.
    std::memset(bytes + kPlacementOffset + sizeof placement, 0, kSize - kPlacementOffset - sizeof placement);
}

// Reads into locals and assigns only after every check passes, so refused data leaves the old kind
// and placement intact. With a definitionCount of 3, kinds 0 to 2 pass; with 0, none does. Bytes
// past kSize are ignored.
bool XHologramNetworkInitMessage::Decode(const uint8_t* bytes, size_t length, int definitionCount)
{
    if (!bytes || length < kSize)
        return false;
    int32_t readKind = 0;
    // Copied rather than read through a cast pointer, since received bytes need not be aligned.
    std::memcpy(&readKind, bytes + kKindOffset, sizeof readKind);
    XPlacement readPlacement;
    std::memcpy(&readPlacement, bytes + kPlacementOffset, sizeof readPlacement);
    if (readKind < 0 || readKind >= definitionCount || !IsFinitePlacement(readPlacement))
        return false;
    kind = readKind;
    placement = readPlacement;
    return true;
}
