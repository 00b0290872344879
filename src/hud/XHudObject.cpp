/*
 * Brings a mesh of the mesh table onto the screen as an interface element and keeps it animated,
 * faded and drawn. Loading rescales the placement, activation clones the mesh and builds a
 * controller that points into the clone, and deactivation drops both. Each frame DoUpdate runs the
 * logic behaviours first and, for a visible object, the fade, the attachment transform and the
 * animation; PostUpdate then poses the skeleton. Drawing goes through SetupPrimitives, either
 * straight or by way of the scene's overlay queue in RenderHudObj. Most methods test m_mesh or
 * m_controller, since both are null outside activation or when the model name is not in the table.
 */
#include "hud/XHudObject.h"

#include "anim/XAnimArgs.h"
#include "anim/XAnimController.h"
#include "anim/XSkeleton.h"
#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "hud/XMenuObject.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XSceneStates.h"
#include "render/XAnimationUV.h"
#include "render/XEffect.h"
#include "render/XGraphics.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XMeshTable.h"
#include "scene/XScene.h"
#include "scene/XSceneDrawQueues.h"
#include "scene/XSceneMeshView.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

bool SelectAtlasCell(XAnimationUV& animation, int32_t column, int32_t row)
{
    return animation.SelectCell(column, row);
}

namespace {

// Passes a null part through as a null animation, so the result of SubMesh can be handed on
// without a test.
XAnimationUV* PartUVAnimation(XMesh* part) { return part ? part->GetUVAnimation() : nullptr; }

}  // namespace

bool SetPartMaterialUVOffset(XMeshObject* mesh, const char* part, const char* material, float u, float v)
{
    auto* found = mesh && part ? XCast<XMesh>(mesh->FindSubMesh(part)) : nullptr;
    if (!found || !material)
        return false;
    // The first material whose name matches decides: if it has no UV animation the search ends
    // with false, even when a later material bears the same name. The offsets are stored as given,
    // whereas SetMeshUVOffset clamps them.
    for (XMaterial* candidate : found->GetMaterials()) {
        const char* name = candidate ? candidate->GetName() : nullptr;
        if (!name || strcasecmp(name, material) != 0)
            continue;
        XAnimationUV* animation = candidate->GetEffect() ? candidate->GetEffect()->GetUVAnimation() : nullptr;
        if (!animation)
            return false;
        animation->offsetU = u;
        animation->offsetV = v;
        return true;
    }
    return false;
}

QDV_EVENT_TABLE(XHudObject, XPlacedObject,
    QDV_ON_STATE(STATE_ANY_STATE, &XHudObject::OnHudMessage))

XHudObject::XHudObject() : m_fade(this)
{
    SetTraitDefaults();
}

// Defined here because the header only forward-declares the mesh and controller types that the
// auto pointers delete. Members die in reverse order of declaration, so m_controller goes before
// the m_mesh it points into; keep them declared in that order.
XHudObject::~XHudObject() = default;

const XTraitAttributeLink& XHudObject::ClassTraits()
{
    using C = XHudObject;
    // Built once, on the first call, and shared by every object: the entries hold member pointers,
    // not addresses within one object.
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        TDefaultTraitAttributes{"Model.Name", &C::m_modelName, ""},
        XEnumTraitAttribute{"Position.Alignment.X", &C::m_alignX, INTERFACE_ALIGN_NONE},
        XEnumTraitAttribute{"Position.Alignment.Y", &C::m_alignY, INTERFACE_ALIGN_NONE},
        XboolTraitAttribute{"Visibility.Flymode", &C::m_flymodeVisible, false},
        XboolTraitAttribute{"Position.SplitscreenAdjust", &C::m_splitscreenAdjust, true},
        XPlacementTraitAttribute{"Position.HorizontalSplitPlacement", &C::m_horizontalSplitPlacement},
        XVec3TraitAttribute{"Position.StandardDefOffset", &C::m_standardDefOffset, Vec3(0.0f, 0.0f, 0.0f)},
        TDefaultTraitAttributes{"Position.StandardDefScale", &C::m_standardDefScale, 1.0f},
        XboolTraitAttribute{"Render.Orthographic", &C::m_orthographic, true},
        XboolTraitAttribute{"Position.Proportional Y in Non-Std Apsect", &C::m_proportionalY, true},
        TListTraitAttributes{"HudLogics", &C::m_hudLogics},
    };
    return traits.Link();
}

Vec3 XHudObject::VirtualToBackBuffer(const Vec3& position, float scaleX, float scaleY, int width, int height,
                                     bool proportionalY)
{
    // Only y has a choice of scale. The virtual edge y = 360 lands on height / 2 with either one;
    // the choice decides how far below it the rest falls. At 1024 x 768 (scales 0.8 and 1.0667), y
    // = 0 gives 0 with scaleY, but 384 - 0.8 * 360 = 96 with scaleX.
    const float s = proportionalY ? scaleY : scaleX;
    Vec3 out = position;
    // Measured from the left edge: at 1920 x 1080 with scale 1.5, x = 100 becomes 740 * 1.5 - 960
    // = 150.
    out.x = (position.x + 640.0f) * scaleX - static_cast<float>(width) / 2.0f;
    out.y = static_cast<float>(height) / 2.0f - s * (360.0f - position.y);
    return out;
}

void XHudObject::PostLoad()
{
    if (g_pGraphics && !g_pGraphics->IsNativeResolution() && m_orthographic.Get()) {
        const float sx = g_pGraphics->GetScreenScaleX();
        const float sy = g_pGraphics->GetScreenScaleY();
        // A reference into the trait, so the conversion overwrites the loaded placement; a second
        // run would scale it again.
        XPlacement& placement = m_placement.Get();
        const Vec3 position = VirtualToBackBuffer(placement.GetPosition(), sx, sy, g_pGraphics->GetScreenWidth(),
                                                  g_pGraphics->GetScreenHeight(), m_proportionalY.Get());
        for (int axis = 0; axis < 3; ++axis) {
            const Vec3 row = placement.matrix.GetRow(axis);
            // All three axes take the horizontal scale, so the model keeps its proportions even
            // where the position uses a different scale for y.
            placement.matrix.SetRow(axis, Vec3(row.x * sx, row.y * sx, row.z * sx));
        }
        placement.matrix.SetTranslation(position);
    }
    XPlacedObject::PostLoad();
}

void XHudObject::CreateModel()
{
    // An unknown name keeps the present model, and so does a name whose mesh shares its data with
    // the current clone, which leaves running animations alone.
    const XMeshObject* found = XMeshTable::FindMeshObject(m_modelName.Get().GetText());
    if (!found || (m_mesh && &m_mesh->GetShared() == &found->GetShared()))
        return;
    // The controller holds a raw pointer to the old clone, so it must go before the clone is
    // replaced.
    m_controller.Reset();
    m_mesh.Reset(found->Clone());
    m_controller.Reset(CreateAnimController());
    if (XSkeleton* skeleton = m_mesh->GetSkeleton())
        skeleton->AttachOwner(this);
}

XAnimController* XHudObject::CreateAnimController()
{
    return m_mesh ? new XAnimController(m_mesh.Get(), this) : nullptr;
}

void XHudObject::InitSpawned(XFileObjectTyped* definition, const XPlacement* placement, bool)
{
    // Taken as given: the conversion from the virtual screen happens in PostLoad, not here.
    if (placement)
        m_placement = *placement;
    // Any other kind of definition leaves the model name alone, and with an empty name Activate
    // does nothing.
    if (const auto* model = XCast<XMeshObject>(definition)) {
        m_modelName = model->GetName();
        CreateModel();
    }
}

void XHudObject::Activate()
{
    // A HUD object without a model never activates.
    if (m_modelName.Get().IsEmpty())
        return;
    XPlacedObject::Activate();
    // A spawned object may already have its clone from InitSpawned.
    if (!m_mesh)
        CreateModel();
    m_savedVisible = IsVisible();
    if (m_mesh) {
        CreateMeshAttachments();
        PlayIdleAnimation();
    }
}

void XHudObject::Deactivate()
{
    XPlacedObject::Deactivate();
    m_controller.Reset();
    m_mesh.Reset();
}

void XHudObject::DoUpdate()
{
    // The behaviours run while hidden (their delays and queues advance); the rest only shows.
    UpdateBehaviors();
    // A hidden object's fade and animation stand still and go on from the same point once it is
    // shown.
    if (!IsVisible())
        return;
    if (HasBehavior())
        UpdateEvents();
    Update();
}

void XHudObject::Update()
{
    m_fade.Update();
    if (GetParent())
        UpdateAttachedTransform();
    if (m_controller)
        m_controller->Update();
}

void XHudObject::PostUpdate()
{
    if (XSkeleton* skeleton = m_mesh ? m_mesh->GetSkeleton() : nullptr)
        skeleton->UpdateWorldPose(false, true);
    XPlacedObject::PostUpdate();
}

bool XHudObject::PlayAnimation(const char* name)
{
    return m_controller && name && *name && m_controller->PlayByName(name);
}

bool XHudObject::PlayAnimationId(XAnimId id)
{
    return m_controller && m_controller->Play(XAnimArgs(id));
}

bool XHudObject::PlayAnimationArgs(const XAnimArgs& request)
{
    return m_controller && m_controller->Play(request);
}

void XHudObject::StopAllAnimations()
{
    if (m_controller)
        m_controller->StopAll();
}

bool XHudObject::IsAnimating() const
{
    return m_controller && m_controller->GetControlCount() > 0;
}

XPlacement XHudObject::DrawPlacement(bool wideScreen) const
{
    XPlacement placement = m_placement.Get();
    if (wideScreen)
        return placement;
    // Read before UpdateMatrix and written back after it, so the rebuilt matrix ends up with the
    // offset position whatever translation the rebuild leaves.
    const Vec3 position = placement.GetPosition() + m_standardDefOffset.Get();
    Vec3 scale;
    // The row lengths carry the scale PostLoad put into the matrix: a row of length 1.5 with a
    // StandardDefScale of 0.8 gives 1.2.
    scale.x = placement.matrix.GetRow(0).Length() * m_standardDefScale.Get();
    scale.y = placement.matrix.GetRow(1).Length() * m_standardDefScale.Get();
    scale.z = placement.matrix.GetRow(2).Length() * m_standardDefScale.Get();
    placement.scale = scale;
    placement.UpdateMatrix();
    placement.matrix.SetTranslation(position);
    return placement;
}

void XHudObject::SetupPrimitives()
{
    // Returning here also skips the attached objects, so hiding this one hides them in this pass.
    if (!IsVisible() || !m_mesh)
        return;
    // The interface draws in the full-screen viewport, where neither alignment moves the object.
    const XPlacement placement = DrawPlacement(XBackBufferScale::Current().wideScreen);
    XMeshDrawRequest request;
    request.fade = GetFadeAlpha();
    request.isHud = true;
    XSceneMeshView::DrawMeshObject(this, *m_mesh, placement.matrix, request);
    for (XPlacedObject* attached : GetAttachedObjects()) {
        if (attached)
            attached->SetupPrimitives();
    }
}

void XHudObject::RenderHudObj()
{
    XScene* scene = XScene::Current();
    if (!scene) {
        SetupPrimitives();
        return;
    }
    // The object's records (and those of what is attached to it) fill the scene's overlay
    // list, which is sorted far to near and drawn now, in the HUD pass.
    XSceneDrawQueues& queues = scene->GetQueues();
    // The queue in use is put back once the records are gathered, so later draws go where they
    // went before.
    TArray<XRenderItem>* previous = queues.current;
    queues.overlay.Clear();
    queues.current = &queues.overlay;
    SetupPrimitives();
    queues.current = previous;
    scene->SortDeferredDraws();
    for (XRenderItem* record : queues.sortedOverlay)
        scene->DrawDeferredItem(record, 0);
    // The sorted list holds only pointers to records, so it is emptied before the records. Both
    // are left empty so that the next object does not draw these again.
    queues.sortedOverlay.Clear();
    queues.overlay.Clear();
}

XMesh* XHudObject::SubMesh(int index) const
{
    // An index outside the list gives null, as does a sub-mesh that is not an XMesh, and the
    // setters then do nothing.
    if (!m_mesh || index < 0 || index >= m_mesh->GetSubMeshes().GetCount())
        return nullptr;
    return XCast<XMesh>(m_mesh->GetSubMeshes()[index]);
}

void XHudObject::SetMeshUVOffset(XMesh* part, float u, float v)
{
    if (XAnimationUV* animation = PartUVAnimation(part)) {
        // Held to 0..1, not wrapped: 1.25 becomes 1.0 and -0.2 becomes 0.
        animation->offsetU = std::clamp(u, 0.0f, 1.0f);
        animation->offsetV = std::clamp(v, 0.0f, 1.0f);
    }
}

void XHudObject::SetSubmeshUVOffset(int part, float u, float v)
{
    SetMeshUVOffset(SubMesh(part), u, v);
}

void XHudObject::SetMeshFrame(XMesh* part, int32_t column, int32_t row)
{
    if (XAnimationUV* animation = PartUVAnimation(part))
        SelectAtlasCell(*animation, column, row);
}

void XHudObject::SetSubmeshFrame(int part, int32_t column, int32_t row)
{
    SetMeshFrame(SubMesh(part), column, row);
}

bool XHudObject::OnHudMessage(XSceneEvent& event)
{
    const char* payload = XMessageParam::GetString(event).GetText();
    if (event.message == MESSAGE_PLAY_SEQUENCE) {
        if (*payload)
            PlayAnimation(payload);
        // Handled even when the payload is empty or no such sequence plays; the sound message
        // below likewise returns true without a sound manager or a known cue.
        return true;
    }
    if (event.message == MESSAGE_SEQUENCE_PLAY_SOUND) {
        const char* cue = payload;
        if (*cue && g_pGameSound) {
            const int index = g_pGameSound->GetCueIndex(SOUND_BANK_UI, cue);
            if (index >= 0)
                g_pGameSound->PlayCue(SOUND_BANK_UI, index, {});
        }
        return true;
    }
    return false;
}
