/*
 * Turns the state of the hologram control into a preview object and then into a deployed hologram.
 * A press creates the preview through the actor host, UpdatePreview places it again from
 * PreviewMatrix, and the first accepted UpdateInput call with the control up deploys it. The
 * preview is reached only through the handle m_preview, resolved at each use, so an object that is
 * gone reads as no preview. Init has to come first, since without an owner no preview is created.
 */
#include "game/actors/XHologramEmitter.h"

#include "camera/XCamera.h"
#include "camera/XCameraMgr.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XPlayerUser.h"
#include "game/items/XHologram.h"
#include "game/items/XHologramMgr.h"
#include "scene/XSceneSound.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XScene.h"

#include <cmath>

namespace {

constexpr int kUiBank = 0;
constexpr float kHalfPi = 1.5707964f;

}  // namespace

void XHologramEmitter::Init(XHumanoid* owner)
{
    m_preview = XObjectHandle();
    m_owner = owner;
}

XPlacedObjectMesh* XHologramEmitter::GetPreview() const { return m_preview.ResolveAs<XPlacedObjectMesh>(); }

// Level 1 gives index 0. Level 0 gives -1, which CreatePreview refuses just as it does a missing
// owner.
int XHologramEmitter::GetHologramIndex() const { return m_owner ? m_owner->GetHologramLevel() - 1 : -1; }

void XHologramEmitter::UpdateInput(bool pressed, bool down)
{
    auto* player = dynamic_cast<XPlayerUser*>(m_owner);
    if (!player || player->IsHologramBlocked())
        return;
    XActorHost* host = g_pActorHost;
    // In this state a release is ignored too. Because the release is read from 'down' and not from
    // an edge, a held preview deploys on the first accepted call that finds the control up.
    if (host && host->GetGameState() == 2)
        return;
    if (pressed) {
        const bool created = CreatePreview();
        if (host) {
            if (created)
                host->PlaySoundCue(kSfxBank, kPreviewCue);
            else
                host->PlaySoundCue(kUiBank, kRefusedInterfaceCue);
        }
    }
    // A release in the frame of the press deploys at once.
    if (XPlacedObjectMesh* preview = GetPreview(); preview && !down) {
        // Cleared before Deploy, so that UpdatePreview no longer moves the deployed object and
        // RemoveHologram no longer takes it away.
        m_preview = XObjectHandle();
        Deploy(*preview);
    }
}

bool XHologramEmitter::CreatePreview()
{
    // A preview that already stands counts as success, so a second press makes no second object.
    if (GetPreview())
        return true;
    const int index = GetHologramIndex();
    if (index < 0 || !g_pActorHost || !m_owner)
        return false;
    XPlacedObjectMesh* mesh = g_pActorHost->CreateHologramPreview(*m_owner, index);
    if (!mesh)
        return false;
    PlacePreview(*mesh);
    mesh->PlayAnimation("preview");
    m_preview = mesh->GetHandle();
    return true;
}

Mat4 XHologramEmitter::PreviewMatrix() const
{
    Mat4 turn;
    turn.MakeRotationX(-kHalfPi);
    if (!m_owner)
        return turn;
    if (m_owner->AreWingsOpen()) {
        Mat4 matrix;
        Mat4::Multiply(matrix, m_owner->GetWorldMatrix(), turn);
        const Vec3 velocity = m_owner->GetVelocity();
        const float step = g_pEngineClocks ? g_pEngineClocks->m_fFrameStep : 0.0f;
        const float horizontal = m_owner->GetHologramJumpOffsetHorizontal();
        // In flight the preview leads the owner by a share of this frame's travel: velocity x 10,
        // step 0.02 and horizontal 3 shift it by 0.6 along x. The vertical offset is added
        // unscaled.
        Vec3 position = m_owner->GetPosition();
        position.x += velocity.x * step * horizontal;
        position.y += velocity.y * step * horizontal;
        position.z += m_owner->GetHologramJumpOffsetVertical();
        matrix.SetTranslation(position);
        return matrix;
    }
    // Standing: the offset is in camera space.
    turn.SetTranslation(m_owner->GetHologramOffset());
    const XCamera* camera = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr;
    if (!camera)
        return turn;
    Mat4 cameraWorld = camera->GetCameraRotation();
    cameraWorld.SetTranslation(camera->GetEyePosition());
    Mat4 matrix;
    Mat4::Multiply(matrix, turn, cameraWorld);
    return matrix;
}

void XHologramEmitter::PlacePreview(XPlacedObjectMesh& mesh)
{
    mesh.Reset(false);
    mesh.SetTransform(PreviewMatrix(), false);
    mesh.SetLightEnvironmentByName("Default");
}

void XHologramEmitter::UpdatePreview()
{
    if (XPlacedObjectMesh* preview = GetPreview())
        PlacePreview(*preview);
}

void XHologramEmitter::Deploy(XPlacedObjectMesh& preview)
{
    if (XScene* scene = XScene::Current())
        BroadcastEvent(*scene, MESSAGE_HOLOGRAM_DEPLOYED, &preview, nullptr, false, nullptr, 0.0f);
    if (g_pActorHost) {
        g_pActorHost->DeployHologram(preview, GetHologramIndex());
        g_pActorHost->PlaySoundCue(kSfxBank, kDeployCue);
        g_pActorHost->PlaySoundCue(kSfxBank, kDeployedCue);
    }
}

void XHologramEmitter::RemoveHologram()
{
    // Resolved before the handle is cleared, as GetPreview reads that handle.
    XPlacedObjectMesh* preview = GetPreview();
    m_preview = XObjectHandle();
    if (!preview)
        return;
    if (g_pSceneSound)
        g_pSceneSound->StopEmitterCues(preview->GetSoundEmitter());
    XHologramMgr* holograms = g_pActorHost ? g_pActorHost->GetHologramMgr() : nullptr;
    if (auto* hologram = XCast<XHologram>(preview); hologram && holograms)
        holograms->RemoveHologram(hologram);
}
