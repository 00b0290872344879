#pragma once
// XAmmunitionMgr, the manager of every shot in flight. The engine creates it in its second
// creation step and deletes it at teardown. It makes the shots for the guns, updates them once
// a world frame, deletes them when they expire, shows their meshes in the draw pass and caches
// the hit decal textures per material and definition.
// Game thread only; reached through g_pAmmunitionMgr.

#include "core/TArray.h"
#include "core/XMatrix.h"
#include "game/actors/XShotPool.h"

class XAmmunition;
class XFrameHasher;
class XItemAmmo;
class XObjectMgr;
class XTextureBase;
struct XRayHit;

class XAmmunitionMgr {
public:
    static constexpr int kMaterialCount = 13;

    XAmmunitionMgr();
    virtual ~XAmmunitionMgr();
    XAmmunitionMgr(const XAmmunitionMgr&) = delete;
    XAmmunitionMgr& operator=(const XAmmunitionMgr&) = delete;

    // A new shot in the list, or null for an unknown ammunition type. A negative trajectory
    // takes the definition's; the angle starts the radial kinds. Launch it at once.
    XAmmunition* Spawn(const XItemAmmo& definition, int trajectory, float startAngle);
    // Once a world frame: every shot in list order (a shot may delete itself). Shots spawned
    // during the walk are moved in it too, unless the shot spawning them was the last one.
    void Update();
    // In the draw pass: every projectile mesh shown.
    void ShowProjectiles();
    // The current area's "Default" light environment, or null.
    void FindDefaultLightEnv();
    void SetDefaultLightEnv(XObjectMgr* lightEnv) { m_lightEnv = lightEnv; }
    XObjectMgr* GetDefaultLightEnv() const { return m_lightEnv; }
    void PreRender() {}
    // Unlinks and deletes the shot.
    void Remove(XAmmunition* shot);
    void Clear();
    int GetCount() const { return m_live; }
    XAmmunition* GetShot(int index) const;
    // A decal for the hit of the shot, its textures loaded once per material and definition.
    void PlaceHitDecal(const XRayHit& hit, const XAmmunition& shot);
    // The world matrix of the frame a decal of the hit is kept and drawn in: the hit bone's of
    // a skinned object, else the object's; false without an object (the world's own space) or
    // for a bone the skeleton does not have.
    static bool GetDecalFrame(const XRayHit& hit, Mat4& frame);
    // Every shot's kind, state, damage and position, in list order.
    static void AddFrameState(XFrameHasher& hasher, const void* context);
    // Cached textures of one material (tests read the cache size).
    int GetDecalCacheCount(int material) const;

private:
    struct DecalEntry {
        bool materialDecal;
        const XItemAmmo* definition;
        bool glow;
        XTextureBase* texture;   // may be null: a name that loads nothing is cached too
    };
    XTextureBase* FindDecalTexture(int material, const XAmmunition& shot, bool glow);

    int IndexOf(const XAmmunition* shot) const;
    // Closes the gaps the walk left, keeping the order.
    void Compact();

    // Destroys the shot and gives its slot back.
    void Destroy(XAmmunition* shot);

    XShotPool m_pool;   // every shot's memory
    // In list order, contiguous: the walk reads one pointer a shot. A shot removed during the
    // walk leaves a null until the walk ends, so the indices the walk holds stay valid.
    TArray<XAmmunition*> m_shots;
    int m_live = 0;
    int m_gaps = 0;
    int m_walking = -1;   // the index Update is at; -1 outside it
    XObjectMgr* m_lightEnv = nullptr;   // borrowed
    TArray<DecalEntry> m_decals[kMaterialCount];
};
