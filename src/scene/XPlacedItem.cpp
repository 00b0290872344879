/*
 * Runs a pickup from activation to its end. Activate finds the definition and clones its model;
 * Update first tests the party members for a touch and then runs the expiry clock. m_expiry and
 * m_fadeStart are game times where 0 means unset, and an item is fading while its fade start is
 * above 0. Expire, FadeOut and UpdateExpiry feed the same fade, whose alpha SetupPrimitives hands
 * to the draw. Without a definition, collection, sounds and pickup effects are skipped.
 */
#include "scene/XPlacedItem.h"

#include "core/XGeometry.h"
#include "core/XGlobalManagers.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XMeshLookup.h"
#include "render/XMeshObject.h"
#include "scene/XPickupItem.h"
#include "scene/XScene.h"
#include "scene/XSceneHost.h"
#include "scene/XSceneMeshView.h"
#include "scene/XSceneSound.h"

namespace {

bool HasText(const char* text) { return text && *text; }

}  // namespace

XPlacedItem::XPlacedItem()
{
    SetTraitDefaults();
}

XPlacedItem::~XPlacedItem()
{
    delete m_mesh;
}

const XTraitAttributeLink& XPlacedItem::ClassTraits()
{
    using C = XPlacedItem;
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        TDefaultTraitAttributes{"PlacedItem.Item", &C::m_itemName, nullptr},
        XboolTraitAttribute{"PlacedItem.Level Critical", &C::m_levelCritical, false},
    };
    return traits.Link();
}

void XPlacedItem::Activate()
{
    XPlacedObjectLit::Activate();
    m_collected = false;
    XSceneHost& host = XScene::Host();
    m_item = host.FindPickupItem(m_itemName.Get().GetText());
    if (!m_item)
        return;
    // A model from an earlier Activate is kept; a fresh clone is owned here until Deactivate or
    // the destructor deletes it.
    if (!m_mesh && g_pMeshTable) {
        if (const XMeshObject* model = XCast<XMeshObject>(g_pMeshTable->FindMesh(m_item->GetModelName())))
            m_mesh = model->Clone();
    }
    if (!m_mesh)
        return;
    // Game time 100 and a lifespan of 30 give an end at 130.
    if (m_item->GetLifespan() > 0.0f)
        m_expiry = host.GetGameTime() + m_item->GetLifespan();
    PlayIdleSound();
}

void XPlacedItem::Deactivate()
{
    XPlacedObjectLit::Deactivate();
    delete m_mesh;
    m_mesh = nullptr;
    // Without a definition Update no longer tests for collection and PlayIdleSound is silent.
    m_item = nullptr;
}

void XPlacedItem::Reset(bool keepVisibility)
{
    XPlacedObjectLit::Reset(keepVisibility);
    SetVisible(true);
    m_expiry = 0.0f;
    m_fadeStart = 0.0f;
    m_fadeAlpha = 1.0f;
    m_collected = false;
    m_hasAttractor = false;
    m_attractor = XObjectHandle();
    PlayIdleSound();
}

bool XPlacedItem::SetVisible(bool visible)
{
    // Read before the base class changes it: asking for the state the item already has neither
    // restarts nor stops its sounds.
    const bool was = IsVisible();
    XPlacedObjectLit::SetVisible(visible);
    if (was != visible) {
        if (visible)
            PlayIdleSound();
        else
            StopEmitterCues();
    }
    return true;
}

bool XPlacedItem::IsInView() const
{
    return XSceneMeshView::IsMeshInView(m_mesh, GetWorldMatrix());
}

void XPlacedItem::SetupPrimitives()
{
    if (!IsShown() || !m_mesh)
        return;
    XMeshDrawRequest request;
    request.fade = GetFadeAlpha();
    request.exemptFromOcclusion = IgnoresOccluders();
    XSceneMeshView::DrawMeshObject(this, *m_mesh, GetWorldMatrix(), request);
}

void XPlacedItem::StopEmitterCues()
{
    if (g_pSceneSound)
        g_pSceneSound->StopEmitterCues(GetSoundEmitter());
}

void XPlacedItem::PlayIdleSound()
{
    if (m_item && HasText(m_item->GetIdleSoundCue()))
        XScene::Host().PlayCue(kSfxBank, m_item->GetIdleSoundCue());
}

void XPlacedItem::PlayPickupEffects(bool stopSounds)
{
    if (!m_item)
        return;
    XSceneHost& host = XScene::Host();
    // The flag also governs the pickup cue: without it the idle sound is not stopped and the
    // pickup sound is not played. The HUD event below is posted either way.
    if (stopSounds) {
        StopEmitterCues();
        if (HasText(m_item->GetSoundCue()))
            host.PlayCue(kSfxBank, m_item->GetSoundCue());
    }
    if (HasText(m_item->GetParticleEffect())) {
        XSceneObject* emitter = host.SpawnParticleEmitter(m_item->GetParticleEffect(), GetPosition());
        m_pickupEmitter = emitter ? emitter->GetHandle() : XObjectHandle();
        ApplyEmitterAttractor();
    }
    host.PostHudEvent(kHudEventCustomScript, m_item->GetHudEventArgument());
}

void XPlacedItem::SetEmitterAttractor(XPlacedObject* object, int mode, float gravity)
{
    // A null object is kept as an empty handle, for which ApplyEmitterAttractor does nothing.
    m_attractor = object ? object->GetHandle() : XObjectHandle();
    m_attractorMode = mode;
    m_attractorGravity = gravity;
    m_hasAttractor = true;
    ApplyEmitterAttractor();
}

void XPlacedItem::ApplyEmitterAttractor()
{
    XSceneObject* emitter = m_pickupEmitter.Resolve();
    if (!m_hasAttractor || !emitter)
        return;
    // An attractor gone meanwhile leaves the particles where they are going.
    XPlacedObject* attractor = m_attractor.ResolveAs<XPlacedObject>();
    if (attractor)
        XScene::Host().SetEmitterAttractor(*emitter, attractor, m_attractorMode, m_attractorGravity);
}

void XPlacedItem::Expire()
{
    if (m_autoFade) {
        StartFade(XScene::Host().GetGameTime());
    } else {
        // Hidden at once, with both times back at 0 so that UpdateExpiry leaves the item alone; it
        // is not marked for deletion here, and Reset can show it again.
        SetVisible(false);
        m_expiry = 0.0f;
        m_fadeStart = 0.0f;
    }
    m_collected = true;
}

void XPlacedItem::FadeOut()
{
    StartFade(XScene::Host().GetGameTime());
}

void XPlacedItem::StartFade(float now)
{
    // A fade start of 0 means no fade: one starting at time 0 is marked just after it.
    m_fadeStart = now > 0.0f ? now : 1e-6f;
}

void XPlacedItem::Update()
{
    XPlacedObjectLit::Update();
    // Before the expiry clock, so a fade begun by a collection is worked on in the same frame.
    if (m_item)
        TestCollection();
    UpdateExpiry(XScene::Host().GetGameTime());
}

void XPlacedItem::TestCollection()
{
    XSceneHost& host = XScene::Host();
    const int count = host.GetPickupCollectorCount();
    for (int i = 0; i < count; ++i) {
        XPickupCollector* member = host.GetPickupCollector(i);
        if (!member || !m_mesh || IsFading() || !member->CanUsePickups())
            continue;
        // Swept along the faster velocity, the item's sphere covers this frame's path of the
        // member relative to it.
        const Vec3 own = GetVelocity();
        const Vec3 theirs = member->GetVelocity();
        XSphereMove move;
        // A velocity of 20 over a frame of 0.05 seconds sweeps 1 unit.
        move.movement = (own.LengthSquared() > theirs.LengthSquared() ? own : theirs) * host.GetFrameTime();
        const XSphere item(GetPosition(), m_item->GetTriggerRadius());
        const XSphere player(member->GetPosition(), member->GetCollisionRadius(*m_item));
        if (SweepSphereAgainstSphere(item, player, move) && member->Collect(*this))
            Expire();
    }
}

void XPlacedItem::UpdateExpiry(float now)
{
    const float fadeTime = m_item ? m_item->GetFadeOutTime() : 0.0f;
    if (!IsFading()) {
        // An end at 130 with a fade time of 2 starts the fade at 128; at 129 the fraction is 0.5
        // and so is the alpha.
        if (!(m_expiry > 0.0f && m_expiry - fadeTime <= now))
            return;
        // The fade starts now and is applied at once (a fade of no length ends the item here).
        StartFade(now);
    }
    // The end of the lifespan wins over the fade. A fade started by FadeOut with no end set skips
    // this and finishes by its fraction.
    if (m_expiry > 0.0f && m_expiry <= now) {
        Expire();
        MarkForDelete();
        return;
    }
    // A fade of no length is over at once.
    const float fraction = fadeTime > 0.0f ? (now - m_fadeStart) / fadeTime : 1.0f;
    m_fadeAlpha = 1.0f - fraction;
    if (fraction >= 1.0f) {
        m_fadeAlpha = 0.0f;
        MarkForDelete();
    }
}
