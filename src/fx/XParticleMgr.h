#pragma once
// XParticleMgr, the particle manager: the emitters that other
// emitters spawned (deleted all at once when the scene changes its area), and the shared
// vertex and index arrays into which every emitter writes its quads, one emitter at a time.
// The engine's start creates it; the resource manager's shutdown deletes it. Game thread
// only; reached through g_pParticleMgr.
//
// The particle arena is separate and global: 20000 particle records in 2000 blocks of 10,
// each block used or free, handed out as runs of whole blocks from a search hint (the lowest
// block that may be free). Emitters take their whole slot array from it at once.

#include "core/TArray.h"
#include "core/XString.h"
#include "core/XVector.h"
#include "render/XGraphics.h"

#include <cstdint>
#include <memory>

class XParticle;
class XParticleEmitter;
struct XParticleRecord;
struct XParticleSlots;

// The two vertex layouts of particle quads.
struct XParticleVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(XParticleVertex) == 24);
struct XParticleVertexNormal {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(XParticleVertexNormal) == 36);

class XParticleArena {
public:
    static constexpr int kRecordCount = 20000;
    static constexpr int kBlockSize = 10;
    static constexpr int kBlockCount = kRecordCount / kBlockSize;

    static XParticleArena& Get();

    // ceil(count / 10) contiguous free blocks, first fit from the hint; null when no run fits
    // or the count is not positive or larger than the arena.
    XParticleRecord* Allocate(int count);
    // The hot fields' arrays from the record 'first' on.
    XParticleSlots SlotsOf(const XParticleRecord* first) const;
    void Free(XParticleRecord* first, int count);
    int GetHint() const { return m_hint; }
    int GetUsedBlockCount() const;
    // Every block free again (tests).
    void Clear();

private:
    XParticleArena();
    XParticleRecord* m_records;
    bool m_used[kBlockCount] = {};
    int m_hint = 0;
};

class XParticleMgr : public XDeviceBuffers {
public:
    static constexpr int kMaxQuads = 2048;
    static constexpr int kVertexCount = 4 * kMaxQuads;
    static constexpr int kIndexCount = 6 * kMaxQuads;

    XParticleMgr();
    virtual ~XParticleMgr();
    XParticleMgr(const XParticleMgr&) = delete;
    XParticleMgr& operator=(const XParticleMgr&) = delete;

    // The manager the engine published, or one made for this process on first use (tests and
    // tools without an engine).
    static XParticleMgr& Instance();

    // For editing tools (the game loads definitions by name): every "*.bin" of the particles
    // folder read into a definition named after its file; a file that does not read is
    // skipped, an engine error reported with its path. Replaces the previous list. True.
    bool LoadAll();
    const TArray<XParticle*>& GetDefinitions() const { return m_definitions; }
    // The names of the listed definitions that pass 'filter', after an empty entry when
    // 'leadingEmpty' is set.
    enum NameFilter { NAMES_ALL, NAMES_ONE_SHOT, NAMES_ONE_SHOT_DROPPED, NAMES_ONE_SHOT_DROPPED_DELETED };
    void GetNames(TArray<XString>& out, NameFilter filter, bool leadingEmpty) const;

    // spawned emitters
    void AddSpawnedEmitter(XParticleEmitter* emitter);
    void RemoveSpawnedEmitter(XParticleEmitter* emitter);
    const TArray<XParticleEmitter*>& GetSpawnedEmitters() const { return m_spawned; }
    // Each listed emitter deletes itself; the list is emptied.
    void DeleteSpawnedEmitters();

    // shared quad arrays: the index list never changes (quad q: 4q, 4q+1, 4q+2, 4q+1, 4q+3, 4q+2)
    XParticleVertex* GetVertices() { return m_vertices.get(); }
    XParticleVertexNormal* GetNormalVertices() { return m_normalVertices.get(); }
    const uint16_t* GetIndices() const { return m_indices.get(); }
    // The graphics device's release lets them go.
    void ReleaseBuffers() override;

private:
    void CreateBuffers();

    void DeleteDefinitions();

    TArray<XParticle*> m_definitions;  // owned
    TArray<XParticleEmitter*> m_spawned;
    std::unique_ptr<XParticleVertex[]> m_vertices;
    std::unique_ptr<XParticleVertexNormal[]> m_normalVertices;
    std::unique_ptr<uint16_t[]> m_indices;
};
