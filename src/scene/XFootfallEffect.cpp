/*
 * Turns a foot contact into a sound and a spawned effect, both taken from one scene table entry
 * chosen by surface material. The sound comes first and does not depend on the spawn, so a null
 * answer does not mean that nothing was heard.
 */
#include "scene/XFootfallEffect.h"

#include "anim/XRayHit.h"
#include "core/XGlobalManagers.h"
#include "core/XPlacement.h"
#include "objects/XObjectMgr.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "scene/XPlacedObjectSound.h"
#include "scene/XScene.h"
#include "scene/XSceneSound.h"

namespace {

constexpr int kSfxBank = 3;

int SurfaceMaterial(const XRayHit* hit, int materialIndex, bool useGivenIndex)
{
    if (useGivenIndex || !hit || !hit->m_mesh || hit->m_mesh->GetMaterials().IsEmpty())
        return materialIndex;
    const XMaterial* material = hit->m_mesh->GetMaterials()[0];
    return material ? int(material->GetShared().GetMaterialType()) : materialIndex;
}

}  // namespace

XSceneObject* SpawnFootfallEffect(XObjectMgr& manager, const XRayHit* hit, XPlacedObject* target, int index,
                                  int materialIndex, bool useGivenIndex)
{
    const int material = SurfaceMaterial(hit, materialIndex, useGivenIndex);
    XScene* scene = XScene::Current();
    // The material indexes the scene's table, so it is checked before the lookup.
    if (material < 0 || material >= XScene::kHitEffectCount || !scene)
        return nullptr;
    const XHitEffect& record = scene->GetFootfallEffect(material);

    if (target && target->HasMeshObject() && !record.soundName.IsEmpty() && g_pSceneSound) {
        if (auto* sounding = XCast<XPlacedObjectSound>(target))
            g_pSceneSound->PlayEmitterCue(kSfxBank, record.soundName.GetText(), sounding->GetSoundEmitter());
    }

    XPlacement placement;
    const Vec3 up{0.0f, 0.0f, 1.0f};
    // Without a hit both arguments are the up axis, which leaves the effect unturned.
    placement.matrix.SetRotationFromTo(up, hit ? hit->m_normal : up, false);
    placement.matrix.SetTranslation(hit ? hit->m_point : (target ? target->GetPosition() : Vec3()));

    if (record.particleName.IsEmpty())
        return nullptr;
    XSceneObject* spawned = manager.SpawnObject(record.particleName.GetText(), placement, index);
    auto* placed = XCast<XPlacedObject>(spawned);
    // Every hit object becomes the effect's owner, but only a moveable one carries it along;
    // otherwise the effect keeps its world placement.
    if (placed && hit && hit->m_object) {
        placed->SetEffectOwner(hit->m_object);
        if (hit->m_object->IsMoveable())
            placed->AttachToBone(hit->m_object, hit->m_bone);
    }
    return spawned;
}
