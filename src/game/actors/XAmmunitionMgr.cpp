#include "game/actors/XAmmunitionMgr.h"

#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "core/XResourcePaths.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XActorObject.h"
#include "game/items/XItemAmmo.h"
#include "physics/XCollidable.h"
#include "render/XDecalMgr.h"
#include "render/XEffect.h"
#include "scene/XAreaBase.h"
#include "scene/XScene.h"

XAmmunitionMgr::XAmmunitionMgr()
{
    g_pAmmunitionMgr = this;
    if (g_pFrameStateHash)
        g_pFrameStateHash->Register("shots", &XAmmunitionMgr::AddFrameState, this);
}

XAmmunitionMgr::~XAmmunitionMgr()
{
    if (g_pFrameStateHash)
        g_pFrameStateHash->Unregister(&XAmmunitionMgr::AddFrameState, this);
    Clear();
    if (g_pAmmunitionMgr == this)
        g_pAmmunitionMgr = nullptr;
}

XAmmunition* XAmmunitionMgr::Spawn(const XItemAmmo& definition, int trajectory, float startAngle)
{
    XAmmunition* shot;
    switch (int(definition.GetAmmoType())) {
    case 0:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        shot = new XProjectileAmmo(definition);
        break;
    case 1:
    case 2:
        shot = new XNonProjectileAmmo(definition);
        break;
    default:
        return nullptr;
    }
    shot->CreateGuidanceSystem(trajectory, startAngle);
    m_shots.AddTail(shot);
    return shot;
}

void XAmmunitionMgr::Update()
{
    for (auto* node = m_shots.GetHead(); node;) {
        auto* next = node->next;
        m_updating = node;
        node->value->Update();
        node = next;
    }
    m_updating = nullptr;
}

void XAmmunitionMgr::ShowProjectiles()
{
    for (auto* node = m_shots.GetHead(); node; node = node->next)
        if (XProjectile* mesh = node->value->GetProjectile()) {
            mesh->SetVisible(true, true);
            mesh->SetupPrimitives();
        }
}

void XAmmunitionMgr::FindDefaultLightEnv()
{
    m_lightEnv = nullptr;
    XScene* scene = XScene::Current();
    if (XAreaBase* area = scene ? scene->GetCurrentArea() : nullptr)
        m_lightEnv = area->FindLightEnv("Default");
}

void XAmmunitionMgr::Remove(XAmmunition* shot)
{
    // A shot removes itself from its own update: no search.
    if (m_updating && m_updating->value == shot) {
        m_shots.RemoveNode(m_updating);
        m_updating = nullptr;
        delete shot;
        return;
    }
    for (auto* node = m_shots.GetHead(); node; node = node->next)
        if (node->value == shot) {
            m_shots.RemoveNode(node);
            delete shot;
            return;
        }
}

void XAmmunitionMgr::Clear()
{
    // Unlinked first: deleting a shot may reach the manager.
    m_updating = nullptr;
    while (auto* node = m_shots.GetHead()) {
        XAmmunition* shot = node->value;
        m_shots.RemoveNode(node);
        delete shot;
    }
}

void XAmmunitionMgr::AddFrameState(XFrameHasher& hasher, const void* context)
{
    const auto& mgr = *static_cast<const XAmmunitionMgr*>(context);
    hasher.AddI32(mgr.m_shots.GetCount());
    for (auto* node = mgr.m_shots.GetHead(); node; node = node->next) {
        const XAmmunition& shot = *node->value;
        hasher.AddI32(shot.GetAmmoType());
        hasher.AddBool(shot.IsExpired());
        hasher.AddFloat(shot.GetDamageValue());
        if (const XGuidanceSystem* guidance = shot.GetGuidance()) {
            const Vec3& p = guidance->GetCurrentPosition();
            hasher.AddFloat(p.x);
            hasher.AddFloat(p.y);
            hasher.AddFloat(p.z);
        }
    }
}

XAmmunition* XAmmunitionMgr::GetShot(int index) const
{
    auto* node = m_shots.FindIndex(index);
    return node ? node->value : nullptr;
}

int XAmmunitionMgr::GetDecalCacheCount(int material) const
{
    return (material >= 0 && material < kMaterialCount) ? m_decals[material].GetCount() : 0;
}

XTextureBase* XAmmunitionMgr::FindDecalTexture(int material, const XAmmunition& shot, bool glow)
{
    const XItemAmmo& definition = shot.GetDefinition();
    const XHitEffect& record = definition.GetHitEffect(material);
    const bool bothEmpty = record.decalName.IsEmpty() && record.decalGlowName.IsEmpty();
    const bool materialDecal = record.decalPrecedent == HIT_FX_PRECEDENT_USE_BOTH ||
                               (record.decalPrecedent == HIT_FX_PRECEDENT_MATERIAL && bothEmpty);
    const XItemAmmo* key = materialDecal ? nullptr : &definition;
    TArray<DecalEntry>& cache = m_decals[material];
    for (int i = 0; i < cache.GetCount(); ++i)
        if (cache[i].materialDecal == materialDecal && cache[i].definition == key && cache[i].glow == glow)
            return cache[i].texture;
    const char* name = nullptr;
    if (record.decalPrecedent == HIT_FX_PRECEDENT_ITEM) {
        name = glow ? definition.GetHitDecalGlow() : definition.GetHitDecal();
    } else if (record.decalPrecedent == HIT_FX_PRECEDENT_MATERIAL) {
        const XHitEffect* source = &record;
        if (bothEmpty)
            if (XScene* scene = XScene::Current())
                source = &scene->GetDefaultHitEffect(material);
        const XString& text = glow ? source->decalGlowName : source->decalName;
        name = text.IsEmpty() ? nullptr : text.GetText();
    }
    XTextureBase* texture = nullptr;
    if (name && *name)
        XEffect::LoadTexture(&texture, name, RESOURCE_PATH_TEXTURES);
    cache.Add(DecalEntry{materialDecal, key, glow, texture});
    return texture;
}

void XAmmunitionMgr::PlaceHitDecal(const XRayHit& hit, const XAmmunition& shot)
{
    float size = 0.7f + 0.3f * FastRandom::Random01();
    // A decal near an edge of the triangle hit is made smaller.
    if (const XCollidable* shape = hit.m_object ? hit.m_object->GetCollidable() : nullptr;
        shape && hit.m_normal.LengthSquared() > 0.0f) {
        const float edge = shape->DistanceToFaceEdge(hit.m_face, hit.m_barycentric);
        const float limit = 0.27f * size;
        if (edge >= 0.0f && edge < limit)
            size *= edge / limit;
    }
    const int material = XAmmunition::ClampMaterial(XAmmunition::GetHitMaterial(&hit));
    XTextureBase* plain = FindDecalTexture(material, shot, false);
    XTextureBase* glow = FindDecalTexture(material, shot, true);
    if (!g_pDecalMgr || (!plain && !glow))
        return;
    XPlacedObject* object = hit.m_object;
    Vec3 point = hit.m_point;
    Vec3 normal = hit.m_normal;
    // Decals on an object stick to it: its own space.
    Mat4 toObject;
    if (object && Mat4::Inverse(toObject, object->GetWorldMatrix())) {
        point = Vec3TransformCoord(point, toObject);
        normal = Vec3TransformNormal(normal, toObject).Normalized();
    }
    if (plain)
        g_pDecalMgr->AddDecal(point, normal, plain, false, size, false, object, hit.m_mesh, hit.m_bone);
    if (glow)
        g_pDecalMgr->AddDecal(point, normal, glow, true, size, false, object, hit.m_mesh, hit.m_bone);
}
