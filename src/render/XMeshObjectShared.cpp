/*
 * Holds what all clones of a mesh object share and moves it between the stream and memory. Load
 * and Save walk the same byte layout in the same order, so a change to one needs the matching
 * change in the other. The trait table supplies the settings and the animation sequences; the
 * model file is then parsed, and its scan writes durations and loop translations into those
 * sequences, which is why the traits come first. Cooked collision records pass through as plain
 * bytes. The lookups at the end search the loaded lists in order and return pointers to what the
 * shared part still owns.
 */
#include "render/XMeshObjectShared.h"

#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TBinaryForm.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "platform/anim/AnimModelFile.h"

#include <cmath>
#include <cstring>
#include <strings.h>

XMeshObjectShared::XMeshObjectShared()
{
    // Takes the starting values from the table in ClassTraits, so a new setting needs its default
    // there and not here.
    SetTraitDefaults();
}

// Defined here because the header only declares AnimFile, and deleting the model through its auto
// pointer needs the full type.
XMeshObjectShared::~XMeshObjectShared() = default;

const XTraitAttributeLink& XMeshObjectShared::ClassTraits()
{
    using C = XMeshObjectShared;
    // Static, because the returned link points into the table and must outlive the call. The table
    // is built once, on the first call, and holds member pointers, so one table serves every
    // instance.
    static const TTraitTable traits{XFileObject::ClassTraits(),
        TDefaultTraitAttributes{"Render.Default Scale", &C::m_defaultScale, 1.0f},
        TDefaultTraitAttributes{"Render.Bounding Sphere Scale", &C::m_boundingSphereScale, 1.0f},
        XboolTraitAttribute{"Per Mesh Culling", &C::m_perMeshCulling, true},
        TDefaultTraitAttributes{"LOD.Fade Distance", &C::m_fadeDistance, 10.0f},
        TArrayTraitAttributes{"LOD.Cutoff", &C::m_lodCutoff, 50.0f},
        TArrayTraitAttributes{"LOD.RtgName", &C::m_lodNames, nullptr},
        XEnumTraitAttribute{"LOD.Type", &C::m_lodType, LOD_TYPE_OBJECT},
        XEnumTraitAttribute{"Type.Type", &C::m_meshType, MESH_TYPE_NORMAL},
        XboolTraitAttribute{"Collision.Collidable", &C::m_collidable, false},
        XEnumTraitAttribute{"Collidable.Shape", &C::m_collidableShape, SHAPE_TYPE_NO_SHAPE},
        XPlacementTraitAttribute{"Collidable.Placement", &C::m_collidablePlacement},
        XboolTraitAttribute{"Collision.Allow Footprint Objects", &C::m_allowFootprints, false},
        XboolTraitAttribute{"Collision.Allow Decals", &C::m_allowDecals, true},
        XEnumTraitAttribute{"Collision.Behavior", &C::m_collisionBehavior, COLLISION_BEHAVIOR_NORMAL},
        XboolTraitAttribute{"Collision.Keep Physics Streams", &C::m_keepPhysicsStreams, false},
        XEnumTraitAttribute{"LOD.Billboard.Type", &C::m_billboardType, MESH_BILLBOARD_NONE},
        TDefaultTraitAttributes{"LOD.Billboard.Cutoff", &C::m_billboardCutoff, 50.0f},
        TListTraitAttributes{"AnimSequences", &C::m_animSequences},
        XEnumTraitAttribute{"Collidable.AI Stance", &C::m_aiStance, AI_STANCE_BY_HEIGHT},
    };
    return traits.Link();
}

void XMeshObjectShared::Load(XFile& stream)
{
    // Emptied before the traits are read, so sequences from an earlier Load or AddAnimSequence do
    // not stay in the list.
    m_animSequences.Get().RemoveAll();
    LoadTraits(stream);

    float sphere[4];
    stream.Read(sphere, sizeof sphere);
    m_sphere.centre = Vec3{sphere[0], sphere[1], sphere[2]};
    m_sphere.radius = sphere[3];

    char path[kSourcePathSize];
    stream.Read(path, sizeof path);
    // The terminator must be found before the assignment below, which copies up to it and would
    // otherwise run past the array.
    if (!std::memchr(path, 0, sizeof path))
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    m_sourcePath = path;
    // Read only to keep the stream position right; Save writes a zero in its place.
    uint8_t unused = 0;
    stream.ReadPod(unused);

    ReadModel(stream);

    uint32_t header = 0;
    stream.ReadPod(header);
    // For example, 0x80000003 gives three ungrouped records with a group section after them, while
    // 3 gives the same records and no section.
    const uint32_t count = header & ~kGroupSectionBit;
    // A record holds at least its name's length word, its kind and its size.
    CheckStreamCount(stream, count, 12);
    m_physics.RemoveAll();
    m_groups.RemoveAll();
    for (uint32_t i = 0; i < count; ++i) {
        XCookedMeshRecord record;
        ReadCookedRecord(stream, false, record);
        m_physics.Add(std::move(record));
    }
    uint8_t animated = 0;
    stream.ReadPod(animated);
    m_animatedCollision = animated != 0;
    if (!(header & kGroupSectionBit))
        return;

    uint32_t groupCount = 0;
    stream.ReadPod(groupCount);
    // The smallest group is 16 bytes: its 12-byte key and a 4-byte record count of zero.
    CheckStreamCount(stream, groupCount, 16);
    for (uint32_t g = 0; g < groupCount; ++g) {
        // The reference stays valid while the group is filled, since nothing else is added to
        // m_groups until the next turn of the loop.
        XCookedMeshGroup& group = m_groups[m_groups.Add(XCookedMeshGroup())];
        stream.Read(group.key, sizeof group.key);
        uint32_t records = 0;
        stream.ReadPod(records);
        CheckStreamCount(stream, records, 12);
        for (uint32_t i = 0; i < records; ++i) {
            XCookedMeshRecord record;
            ReadCookedRecord(stream, true, record);
            group.records.Add(std::move(record));
        }
    }
}

void XMeshObjectShared::ReadModel(XFile& stream)
{
    uint32_t size = 0;
    stream.ReadPod(size);
    // Cleared before the size is looked at, so a stream with size 0 also drops a model loaded
    // earlier.
    m_model.Reset();
    m_modelBytes.RemoveAll();
    m_rootMotionCount = 0;
    if (size == 0)
        return;
    CheckStreamCount(stream, size, 1);
    // A separate buffer is needed: SetModelBytes empties m_modelBytes before it reads its input,
    // so the input must never be that array.
    TArray<uint8_t> bytes;
    bytes.SetSize(static_cast<int>(size));
    stream.Read(bytes.GetData(), size);
    if (!SetModelBytes(bytes.GetData(), bytes.GetCount()))
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
}

bool XMeshObjectShared::SetModelBytes(const uint8_t* bytes, int size)
{
    m_model.Reset();
    m_modelBytes.RemoveAll();
    m_rootMotionCount = 0;
    // No bytes is a valid state and counts as success, leaving the shared part without a model.
    if (!bytes || size <= 0)
        return true;
    TAutoPtr<AnimFile> file(new AnimFile);
    if (!AnimReadModelFile(bytes, static_cast<size_t>(size), *file))
        return false;
    m_modelBytes.SetSize(size);
    std::memcpy(m_modelBytes.GetData(), bytes, static_cast<size_t>(size));
    m_model = std::move(file);
    m_rootTrackName = m_model->model.name.c_str();
    ScanAnimations();
    return true;
}

// Fills the sequences from the model's animations and counts root motion. Sequences are matched by
// name without regard to case, and only the first match is filled; the track group name must match
// exactly. The count goes up once per matching track group, with or without a sequence for the
// animation.
void XMeshObjectShared::ScanAnimations()
{
    m_rootMotionCount = 0;
    if (!m_model)
        return;
    for (const AnimAnimation& animation : m_model->animations) {
        XAnimSequence* sequence = FindAnimSequenceByName(animation.GetName().c_str());
        if (sequence)
            sequence->SetDuration(animation.GetDuration());
        for (int g = 0; g < animation.GetTrackGroupCount(); ++g) {
            const AnimTrackGroup& group = animation.GetTrackGroup(g);
            if (group.GetName() != m_rootTrackName.GetText())
                continue;
            const float* loop = group.GetLoopTranslation();
            if (sequence)
                sequence->SetLoopTranslation(Vec3{loop[0], loop[1], loop[2]});
            // One axis over the threshold is enough: a loop of (0, 0.5, 0) counts, (0.00005, 0, 0)
            // does not.
            if (std::fabs(loop[0]) > 0.0001f || std::fabs(loop[1]) > 0.0001f || std::fabs(loop[2]) > 0.0001f)
                ++m_rootMotionCount;
        }
    }
}

void XMeshObjectShared::ReadCookedRecord(XFile& stream, bool kindFirst, XCookedMeshRecord& record)
{
    if (kindFirst)
        stream.ReadPod(record.kind);
    stream.ReadString(record.name);
    if (!kindFirst)
        stream.ReadPod(record.kind);
    // Checked before the size is read, so an unknown kind reserves nothing.
    if (record.kind != COOKED_TRIANGLE_MESH && record.kind != COOKED_CONVEX_MESH)
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    uint32_t size = 0;
    stream.ReadPod(size);
    CheckStreamCount(stream, size, 1);
    record.bytes.SetSize(static_cast<int>(size));
    if (size)
        stream.Read(record.bytes.GetData(), size);
}

void XMeshObjectShared::WriteCookedRecord(XFileBuffer& buffer, bool kindFirst, const XCookedMeshRecord& record)
{
    if (kindFirst)
        buffer.WritePod(record.kind);
    buffer.WriteString(record.name);
    if (!kindFirst)
        buffer.WritePod(record.kind);
    buffer.WritePod(static_cast<uint32_t>(record.bytes.GetCount()));
    if (!record.bytes.IsEmpty())
        buffer.Write(record.bytes.GetData(), static_cast<size_t>(record.bytes.GetCount()));
}

void XMeshObjectShared::Save(XFileBuffer& buffer) const
{
    SaveTraits(buffer);
    const float sphere[4] = {m_sphere.centre.x, m_sphere.centre.y, m_sphere.centre.z, m_sphere.radius};
    buffer.Write(sphere, sizeof sphere);
    char path[kSourcePathSize] = {};
    // Copies at most 259 characters into the zeroed array, so a 300-character path is cut but
    // keeps the terminator Load insists on.
    std::strncpy(path, m_sourcePath.GetText(), sizeof path - 1);
    buffer.Write(path, sizeof path);
    buffer.WritePod(uint8_t{0});
    // The model goes out as the bytes it was read from; changes made to the parsed m_model would
    // not be saved.
    buffer.WritePod(static_cast<uint32_t>(m_modelBytes.GetCount()));
    if (!m_modelBytes.IsEmpty())
        buffer.Write(m_modelBytes.GetData(), static_cast<size_t>(m_modelBytes.GetCount()));
    uint32_t header = static_cast<uint32_t>(m_physics.GetCount());
    // Set only when there are groups; without them the stream ends after the animated byte.
    if (!m_groups.IsEmpty())
        header |= kGroupSectionBit;
    buffer.WritePod(header);
    for (const XCookedMeshRecord& record : m_physics)
        WriteCookedRecord(buffer, false, record);
    buffer.WritePod(uint8_t{m_animatedCollision ? uint8_t{1} : uint8_t{0}});
    if (m_groups.IsEmpty())
        return;
    buffer.WritePod(static_cast<uint32_t>(m_groups.GetCount()));
    for (const XCookedMeshGroup& group : m_groups) {
        buffer.Write(group.key, sizeof group.key);
        buffer.WritePod(static_cast<uint32_t>(group.records.GetCount()));
        for (const XCookedMeshRecord& record : group.records)
            WriteCookedRecord(buffer, true, record);
    }
}

int XMeshObjectShared::FindAnimationIndex(const char* name) const
{
    return (m_model && name) ? m_model->FindAnimation(name) : -1;
}

int XMeshObjectShared::GetAnimationCount() const
{
    return m_model ? static_cast<int>(m_model->animations.size()) : 0;
}

void XMeshObjectShared::AddAnimSequence(XAnimSequence* sequence)
{
    // Takes ownership. The sequence gets its duration and loop translation only from a scan, so
    // one added after the model waits for the next SetModelBytes.
    m_animSequences.Get().AddTail(TAutoPtr<XAnimSequence>(sequence));
}

XAnimSequence* XMeshObjectShared::FindAnimSequenceByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (const TAutoPtr<XAnimSequence>& sequence : m_animSequences.Get()) {
        if (strcasecmp(sequence->GetName(), name) == 0)
            return sequence.Get();
    }
    return nullptr;
}

XAnimSequence* XMeshObjectShared::FindAnimSequence(const XAnimId& request) const
{
    // By the request name ("Anim.Sequence Name", any letter case) first, then by kind.
    if (request.HasName()) {
        for (const TAutoPtr<XAnimSequence>& sequence : m_animSequences.Get()) {
            if (strcasecmp(sequence->GetSequenceName(), request.GetName()) == 0)
                return sequence.Get();
        }
    }
    // A named request that matched nothing still gets here, and needs both class and sequence set
    // to go on.
    if (request.m_class == ANIM_CLASS_NONE || request.m_seq == ANIM_SEQ_NONE)
        return nullptr;
    for (const TAutoPtr<XAnimSequence>& sequence : m_animSequences.Get()) {
        const XAnimId id = sequence->GetId();
        // Handedness must agree too, so a left-hand request does not fall back to the right-hand
        // sequence of the same kind.
        if (id.m_class == request.m_class && id.m_seq == request.m_seq && id.IsLeftHand() == request.IsLeftHand())
            return sequence.Get();
    }
    return nullptr;
}

const TArray<XCookedMeshRecord>* XMeshObjectShared::GetPhysicsRecords(int group) const
{
    if (group == -1)
        return &m_physics;
    // With two groups, 0 and 1 are found, while 2 and -2 give null. The pointer leads into
    // m_groups, so it must not be kept across a Load or a change to the groups.
    return (group >= 0 && group < m_groups.GetCount()) ? &m_groups[group].records : nullptr;
}
