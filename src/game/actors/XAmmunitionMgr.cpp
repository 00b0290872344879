/*
 * Runs the life of each shot: Spawn builds it in a pool slot and lists it, Update steps it, and
 * Remove or Clear unlinks it before its memory goes back. Removal may come from inside a shot's
 * own step, so m_walking tells Remove whether the list may shrink at once or must wait for
 * Compact. m_live counts shots rather than list entries, and the two differ while gaps exist. The
 * rest chooses, caches and places hit decals, which share nothing with the list.
 */
#include "game/actors/XAmmunitionMgr.h"

#include "anim/XSkeleton.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "core/XResourcePaths.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XActorObject.h"
#include "game/actors/XShotFlight.h"
#include "game/items/XItemAmmo.h"
#include "physics/XCollidable.h"
#include "render/XDecalMgr.h"
#include "render/XEffect.h"
#include "render/XMeshObject.h"
#include "scene/XAreaBase.h"
#include "scene/XScene.h"

#include <new>
#include <utility>

namespace {

// Both kinds share one pool, so a slot must hold the larger of them. Another kind made by Spawn
// has to be counted here too.
constexpr std::size_t kShotSize =
    sizeof(XProjectileAmmo) > sizeof(XNonProjectileAmmo) ? sizeof(XProjectileAmmo) : sizeof(XNonProjectileAmmo);

} // namespace

XAmmunitionMgr::XAmmunitionMgr() : m_pool(kShotSize)
{
    g_pAmmunitionMgr = this;
    if (g_pFrameStateHash)
        g_pFrameStateHash->Register("shots", &XAmmunitionMgr::AddFrameState, this);
}

XAmmunitionMgr::~XAmmunitionMgr()
{
    // The same function and pointer as in the constructor identify the entry to take out.
    if (g_pFrameStateHash)
        g_pFrameStateHash->Unregister(&XAmmunitionMgr::AddFrameState, this);
    // Runs while the global pointer still names this manager, because a shot's destructor may
    // reach it, and before the member pool goes, because the shots live in its slots.
    Clear();
    if (g_pAmmunitionMgr == this)
        g_pAmmunitionMgr = nullptr;
}

XAmmunition* XAmmunitionMgr::Spawn(const XItemAmmo& definition, int trajectory, float startAngle)
{
    XAmmunition* shot;
    // Types 1 and 2 cover their range at once; 0 and 3 to 7 fly. An unknown type returns before a
    // slot is taken, so nothing has to be given back.
    switch (int(definition.GetAmmoType())) {
    case 0:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        shot = new (m_pool.Allocate()) XProjectileAmmo(definition);
        break;
    case 1:
    case 2:
        shot = new (m_pool.Allocate()) XNonProjectileAmmo(definition);
        break;
    default:
        return nullptr;
    }
    shot->CreateGuidanceSystem(trajectory, startAngle);
    m_shots.Add(shot);
    ++m_live;
    return shot;
}

// The shot was built by placement new, so its destructor is called by hand and the slot goes back
// to the pool; delete would hand pool memory to the heap. The caller must have unlinked the shot
// first.
void XAmmunitionMgr::Destroy(XAmmunition* shot)
{
    shot->~XAmmunition();
    m_pool.Free(shot);
}

void XAmmunitionMgr::Update()
{
    // A walk inside the walk would move shots twice and close gaps the outer one still counts on.
    if (m_walking >= 0)
        return;
    // Read once, so every shot of this walk is moved to the same time.
    const float now = XGuidanceSystem::Now();
    // The count is read again on each pass: spawned shots lengthen the walk, and a Clear from
    // within a shot ends it.
    for (int i = 0; i < m_shots.GetCount(); ++i) {
        XAmmunition* shot = m_shots[i];
        if (!shot) [[unlikely]]
            continue;
        // As a list walk that takes the successor first: the last shot's spawns wait a frame.
        const bool last = i + 1 == m_shots.GetCount();
        m_walking = i;
        // The shot may have been deleted when this returns, so it must not be touched afterwards.
        shot->Advance(now);
        if (last)
            break;
    }
    m_walking = -1;
    if (m_gaps > 0)
        Compact();
}

void XAmmunitionMgr::Compact()
{
    // The write index never passes the read index, so no unread entry is overwritten: A, null, B
    // becomes A, B with kept at 2.
    int kept = 0;
    for (int i = 0; i < m_shots.GetCount(); ++i)
        if (m_shots[i])
            m_shots[kept++] = m_shots[i];
    m_shots.SetSize(kept, 0);
    m_gaps = 0;
}

// Gives -1 for a shot that is not listed. The upper bound on m_walking matters because Clear can
// empty the list in the middle of a walk.
int XAmmunitionMgr::IndexOf(const XAmmunition* shot) const
{
    // A shot removes itself from its own update: no search.
    if (m_walking >= 0 && m_walking < m_shots.GetCount() && m_shots[m_walking] == shot)
        return m_walking;
    for (int i = 0; i < m_shots.GetCount(); ++i)
        if (m_shots[i] == shot)
            return i;
    return -1;
}

void XAmmunitionMgr::ShowProjectiles()
{
    for (XAmmunition* shot : m_shots)
        if (XProjectile* mesh = shot ? shot->GetProjectile() : nullptr) {
            mesh->SetVisible(true, true);
            mesh->SetupPrimitives();
        }
}

void XAmmunitionMgr::FindDefaultLightEnv()
{
    // Cleared first, so without a scene or area the previous area's environment does not linger.
    m_lightEnv = nullptr;
    XScene* scene = XScene::Current();
    if (XAreaBase* area = scene ? scene->GetCurrentArea() : nullptr)
        m_lightEnv = area->FindLightEnv("Default");
}

void XAmmunitionMgr::Remove(XAmmunition* shot)
{
    // The pointer is only compared until it is found in the list; null or an unlisted shot changes
    // nothing.
    const int index = shot ? IndexOf(shot) : -1;
    if (index < 0)
        return;
    if (m_walking >= 0) {
        m_shots[index] = nullptr;
        ++m_gaps;
    } else {
        m_shots.RemoveAt(index);
    }
    // List and count are already right when the destructor runs, in case it calls back into the
    // manager.
    --m_live;
    Destroy(shot);
}

void XAmmunitionMgr::Clear()
{
    // Unlinked first: deleting a shot may reach the manager. A walk under way finds no more.
    TArray<XAmmunition*> shots(std::move(m_shots));
    m_live = 0;
    m_gaps = 0;
    for (XAmmunition* shot : shots)
        if (shot)
            Destroy(shot);
}

// The order of the values is part of the hash. Gaps are skipped, so the result does not depend on
// whether the list has been compacted yet.
void XAmmunitionMgr::AddFrameState(XFrameHasher& hasher, const void* context)
{
    const auto& mgr = *static_cast<const XAmmunitionMgr*>(context);
    hasher.AddI32(mgr.m_live);
    for (const XAmmunition* entry : mgr.m_shots) {
        if (!entry)
            continue;
        const XAmmunition& shot = *entry;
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
    if (index < 0 || index >= m_live)
        return nullptr;
    if (m_gaps == 0)
        return m_shots[index];
    // The index counts living shots. With A, null, B and index 1, A lowers it to 0, the null is
    // passed without counting, and B is returned.
    for (XAmmunition* shot : m_shots)
        if (shot && index-- == 0)
            return shot;
    return nullptr;
}

int XAmmunitionMgr::GetDecalCacheCount(int material) const
{
    return (material >= 0 && material < kMaterialCount) ? m_decals[material].GetCount() : 0;
}

// The material indexes m_decals unchecked, so it must come from ClampMaterial, as in
// PlaceHitDecal.
XTextureBase* XAmmunitionMgr::FindDecalTexture(int material, const XAmmunition& shot, bool glow)
{
    const XItemAmmo& definition = shot.GetDefinition();
    const XHitEffect& record = definition.GetHitEffect(material);
    const bool bothEmpty = record.decalName.IsEmpty() && record.decalGlowName.IsEmpty();
    // In these cases the texture does not depend on the definition, so one entry with a null key
    // serves all definitions. With USE_BOTH no name is chosen below and the cached texture is
    // null.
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
        // The scene's default replaces the record only when both names are empty. A record with
        // just a plain name simply has no glow.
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

bool XAmmunitionMgr::GetDecalFrame(const XRayHit& hit, Mat4& frame)
{
    const XPlacedObject* object = hit.m_object;
    if (!object)
        return false;
    // A skinned object's mapped bone carries the decal (the decal manager draws it in that
    // bone's frame); anything else, the object itself.
    const XMeshObject* mesh = object->GetMeshObject();
    const XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    if (skeleton && hit.m_bone != -1)
        return skeleton->GetBoneWorldMatrix(hit.m_bone, frame);
    frame = object->GetWorldMatrix();
    return true;
}

void XAmmunitionMgr::PlaceHitDecal(const XRayHit& hit, const XAmmunition& shot)
{
    // Between 0.7 and 1. Drawn before any return, so each call uses one random number whether or
    // not a decal is placed.
    float size = 0.7f + 0.3f * FastRandom::Random01();
    // A decal near an edge of the triangle hit is made smaller.
    if (const XCollidable* shape = hit.m_object ? hit.m_object->GetCollidable() : nullptr;
        shape && hit.m_normal.LengthSquared() > 0.0f) {
        const float edge = shape->DistanceToFaceEdge(hit.m_face, hit.m_barycentric);
        const float limit = 0.27f * size;
        // Shrinks in proportion to the distance: at size 1 the limit is 0.27, so an edge 0.135
        // away halves the decal. A negative distance leaves the size alone.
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
    // Decals on an object stick to it: they are kept in the space they are drawn in.
    Mat4 frame;
    Mat4 toFrame;
    // Without a frame, or with one that cannot be inverted, point and normal stay in world space.
    if (GetDecalFrame(hit, frame) && Mat4::Inverse(toFrame, frame)) {
        point = Vec3TransformCoord(point, toFrame);
        // Normalized again because a scaled frame changes the normal's length.
        normal = Vec3TransformNormal(normal, toFrame).Normalized();
    }
    if (plain)
        g_pDecalMgr->AddDecal(point, normal, plain, false, size, false, object, hit.m_mesh, hit.m_bone);
    if (glow)
        g_pDecalMgr->AddDecal(point, normal, glow, true, size, false, object, hit.m_mesh, hit.m_bone);
}
