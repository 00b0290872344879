/*
 * Hands out particle storage and keeps what all emitters share. The arena is a block allocator
 * over static parallel arrays: Allocate returns a pointer to a record, SlotsOf turns its index
 * into pointers to the matching hot fields, and Free needs the same pointer and count back. The
 * manager owns the definitions read by LoadAll and the quad arrays built in its constructor. It
 * also lists spawned emitters without owning them; each listed emitter holds a pointer back, which
 * is cleared before the manager goes or deletes the emitters.
 */
#include "fx/XParticleMgr.h"

#include "core/XGlobalManagers.h"
#include "core/XFile.h"
#include "core/XFindFile.h"
#include "core/XMemory.h"
#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "fx/XParticle.h"
#include "fx/XParticleEmitter.h"
#include "resources/XResourceMgr.h"
#include "scene/XScene.h"
#include "scene/XSceneHost.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The arena's records and the arrays of their hot fields, made before the program starts
// and freed at exit.
constexpr int kRecords = XParticleArena::kRecordCount;
XParticleRecord s_records[kRecords];
float s_px[kRecords], s_py[kRecords], s_pz[kRecords];
float s_vx[kRecords], s_vy[kRecords], s_vz[kRecords];
float s_life[kRecords], s_age[kRecords];
float s_spinAngle[kRecords], s_spinRate[kRecords];
float s_size[kRecords], s_growth[kRecords];
float s_tumbleAngleX[kRecords], s_tumbleAngleY[kRecords], s_tumbleAngleZ[kRecords];
float s_tumbleRateX[kRecords], s_tumbleRateY[kRecords], s_tumbleRateZ[kRecords];
uint8_t s_born[kRecords], s_active[kRecords];
float s_opacity[kRecords];
uint32_t s_colour[kRecords];
float s_tileBlend[kRecords];
uint8_t s_spinDrawn[kRecords];
float s_drawnSpin[kRecords], s_spinCos[kRecords], s_spinSin[kRecords];

} // namespace

XParticleArena::XParticleArena() : m_records(s_records) {}

XParticleArena& XParticleArena::Get()
{
    static XParticleArena arena;
    return arena;
}

// First fit over whole blocks, starting at the hint. Only the block flags change, so the records
// and hot fields still hold whatever their last user left.
XParticleRecord* XParticleArena::Allocate(int count)
{
    // A count from a file that is not positive or exceeds the arena gets nothing.
    if (count <= 0 || count > kRecordCount)
        return nullptr;
    // Rounds up to whole blocks: 25 particles take (25 + 9) / 10 = 3 blocks, which is 30 records.
    const int blocks = (count + kBlockSize - 1) / kBlockSize;
    bool firstFreeSeen = false;
    int firstFree = -1;
    for (int start = m_hint; start + blocks <= kBlockCount;) {
        if (m_used[start]) {
            ++start;
            continue;
        }
        if (!firstFreeSeen) {
            firstFreeSeen = true;
            firstFree = start;
        }
        int run = 0;
        while (run < blocks && !m_used[start + run])
            ++run;
        // The block at start + run is used, so no run can begin at or before it. Looking for 3
        // blocks with 5 and 6 free and 7 used, run is 2 and the search goes on at 8.
        if (run < blocks) {
            start += run + 1;
            continue;
        }
        for (int b = 0; b < blocks; ++b)
            m_used[start + b] = true;
        // The hint moves only when the lowest free block was taken. If block 4 is free but too
        // short a gap and the run starts at 6, the hint stays at or below 4 so that a smaller
        // request can still find it.
        if (start == firstFree)
            m_hint = start + blocks;
        return m_records + start * kBlockSize;
    }
    return nullptr;
}

// A null record gives slots whose arrays are all null. Otherwise the record must come from this
// arena, since its distance from the first record is the index into every array.
XParticleSlots XParticleArena::SlotsOf(const XParticleRecord* first) const
{
    XParticleSlots slots;
    if (!first)
        return slots;
    const std::ptrdiff_t i = first - m_records;
    slots.px = s_px + i;
    slots.py = s_py + i;
    slots.pz = s_pz + i;
    slots.vx = s_vx + i;
    slots.vy = s_vy + i;
    slots.vz = s_vz + i;
    slots.life = s_life + i;
    slots.age = s_age + i;
    slots.spinAngle = s_spinAngle + i;
    slots.spinRate = s_spinRate + i;
    slots.size = s_size + i;
    slots.growth = s_growth + i;
    slots.tumbleAngleX = s_tumbleAngleX + i;
    slots.tumbleAngleY = s_tumbleAngleY + i;
    slots.tumbleAngleZ = s_tumbleAngleZ + i;
    slots.tumbleRateX = s_tumbleRateX + i;
    slots.tumbleRateY = s_tumbleRateY + i;
    slots.tumbleRateZ = s_tumbleRateZ + i;
    slots.born = s_born + i;
    slots.active = s_active + i;
    slots.opacity = s_opacity + i;
    slots.colour = s_colour + i;
    slots.tileBlend = s_tileBlend + i;
    slots.spinDrawn = s_spinDrawn + i;
    slots.drawnSpin = s_drawnSpin + i;
    slots.spinCos = s_spinCos + i;
    slots.spinSin = s_spinSin + i;
    return slots;
}

// The count must be the one given to Allocate, because the number of blocks is worked out from it
// again; a larger one would free blocks of the next owner.
void XParticleArena::Free(XParticleRecord* first, int count)
{
    if (!first || count <= 0)
        return;
    const int block = static_cast<int>((first - m_records) / kBlockSize);
    if (block < 0 || block >= kBlockCount)
        return;
    const int blocks = std::min((count + kBlockSize - 1) / kBlockSize, kBlockCount - block);
    for (int b = 0; b < blocks; ++b)
        m_used[block + b] = false;
    // Keeps the rule that no free block lies below the hint, without which Allocate would never
    // look at the blocks freed here.
    m_hint = std::min(m_hint, block);
}

int XParticleArena::GetUsedBlockCount() const
{
    return static_cast<int>(std::count(std::begin(m_used), std::end(m_used), true));
}

void XParticleArena::Clear()
{
    std::fill(std::begin(m_used), std::end(m_used), false);
    m_hint = 0;
}

XParticleMgr::XParticleMgr()
{
    CreateBuffers();
}

XParticleMgr::~XParticleMgr()
{
    DeleteDefinitions();
    // Emitters still listed outlive the manager only as objects of their scene.
    for (XParticleEmitter* emitter : m_spawned)
        emitter->ForgetManagerList();
}

// The published manager is looked up on each call and wins over the fallback, which is built only
// when a call finds none.
XParticleMgr& XParticleMgr::Instance()
{
    if (g_pParticleMgr)
        return *g_pParticleMgr;
    static XParticleMgr fallback;
    return fallback;
}

void XParticleMgr::DeleteDefinitions()
{
    for (XParticle* definition : m_definitions)
        delete definition;
    m_definitions.Clear();
}

// Deletes the old definitions first, so pointers taken from the list earlier are dead after this
// call. A missing folder leaves the list empty and still answers true.
bool XParticleMgr::LoadAll()
{
    DeleteDefinitions();
    static const XResourcePathState kDefaultPaths;
    const XResourcePathState* state = XResourceMgr::GetInstance().GetPathState();
    XPath folder;
    if (!GetResourcePath(state ? *state : kDefaultPaths, folder, RESOURCE_PATH_PARTICLES, nullptr,
                         RESOURCE_SUBFOLDER_MEDIA_PC))
        return true;
    XPath pattern = folder;
    if (!pattern.Append("*.bin"))
        return true;
    XFindFile find;
    for (bool found = find.FindFirst(pattern.GetText()); found; found = find.FindNext()) {
        if (find.IsDirectory())
            continue;
        XPath path = folder;
        if (!path.Append(find.GetFileName()))
            continue;
        // Held by a unique_ptr until it is listed, so a definition that throws or does not read is
        // freed on the way to the next file.
        auto definition = std::make_unique<XParticle>();
        bool read = false;
        try {
            XFile file;
            read = file.Open(path.GetText(), true, false) && definition->ReadBinary(file);
        } catch (QDV_EXCEPTION_TYPE kind) {
            XScene::Host().ReportException(kind, path.GetText());
            continue;
        }
        if (!read)
            continue;
        XString name(find.GetFileName());
        // Cuts at the last dot only: "smoke.big.bin" becomes "smoke.big".
        if (const char* dot = std::strrchr(name.GetText(), '.'))
            name = XString(name.GetText(), static_cast<int>(dot - name.GetText()));
        definition->SetName(name.GetText());
        m_definitions.Add(definition.release());
    }
    return true;
}

void XParticleMgr::GetNames(TArray<XString>& out, NameFilter filter, bool leadingEmpty) const
{
    out.Clear();
    if (leadingEmpty)
        out.Add(XString(""));
    for (const XParticle* d : m_definitions) {
        // Each filter after NAMES_ALL adds one more condition to the one before it.
        const bool oneShot = d->oneShot.Get();
        const bool passes = filter == NAMES_ALL || (filter == NAMES_ONE_SHOT && oneShot) ||
                            (filter == NAMES_ONE_SHOT_DROPPED && oneShot && d->drop.Get()) ||
                            (filter == NAMES_ONE_SHOT_DROPPED_DELETED && oneShot && d->drop.Get() &&
                             d->deleteWhenDone.Get());
        if (passes)
            out.Add(XString(d->GetName()));
    }
}

void XParticleMgr::CreateBuffers()
{
    if (m_vertices)
        return;
    m_vertices = std::make_unique<XParticleVertex[]>(kVertexCount);
    m_normalVertices = std::make_unique<XParticleVertexNormal[]>(kVertexCount);
    m_indices = std::make_unique<uint16_t[]>(kIndexCount);
    for (int q = 0; q < kMaxQuads; ++q) {
        // The highest index is 4 * 2047 + 3 = 8191, which fits 16 bits; a larger kMaxQuads must
        // keep it below 65536.
        const auto b = static_cast<uint16_t>(4 * q);
        uint16_t* i = &m_indices[6 * q];
        // Two triangles share the edge from b + 1 to b + 2. Quad 1 gives 4, 5, 6 and 5, 7, 6, so
        // both wind the same way when the corners are written in rows.
        i[0] = b;
        i[1] = static_cast<uint16_t>(b + 1);
        i[2] = static_cast<uint16_t>(b + 2);
        i[3] = static_cast<uint16_t>(b + 1);
        i[4] = static_cast<uint16_t>(b + 3);
        i[5] = static_cast<uint16_t>(b + 2);
    }
}

void XParticleMgr::ReleaseBuffers()
{
    m_vertices.reset();
    m_normalVertices.reset();
    m_indices.reset();
}

// Null and already listed emitters are ignored, so an emitter is in the list at most once.
void XParticleMgr::AddSpawnedEmitter(XParticleEmitter* emitter)
{
    if (emitter && !m_spawned.Find(emitter)) {
        m_spawned.Add(emitter);
        emitter->SetManagerList(this);
    }
}

void XParticleMgr::RemoveSpawnedEmitter(XParticleEmitter* emitter)
{
    int index = -1;
    if (m_spawned.Find(emitter, &index))
        m_spawned.RemoveAt(index);
}

void XParticleMgr::DeleteSpawnedEmitters()
{
    // Works from a copy with the list already emptied and the back pointers cleared, so that an
    // emitter's deletion cannot change an array being walked.
    TArray<XParticleEmitter*> emitters;
    for (XParticleEmitter* emitter : m_spawned)
        emitters.Add(emitter);
    m_spawned.Clear();
    for (XParticleEmitter* emitter : emitters) {
        emitter->ForgetManagerList();
        emitter->DeleteSelf();
    }
}
