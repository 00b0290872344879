#pragma once
// XMeshObjectShared, what every clone of one mesh object shares: its reflected settings (scale,
// bounding sphere, culling, levels of detail, collision, billboard, animation sequences), the
// bounding sphere, the source path, the model file (model, skeleton and animations, in the
// animation layer's model format) and the cooked collision meshes.
//
// Stream, in order:
//   traits (binary trait form), bounding sphere (4 x f32: centre x, y, z, radius),
//   source path (260 bytes, zero-terminated), one byte (not used),
//   i32 model file size, then that many bytes (none when 0),
//   i32 header: bit 31 = the group section follows, bits 0-30 = n,
//   n records {name string, i32 kind, i32 size, size bytes},
//   one byte: animated collision,
//   with bit 31 only: i32 group count; per group 12 key bytes, i32 m, then m records
//   {i32 kind, name string, i32 size, size bytes} (kind before name here).
//
// Every count and size is checked against the bytes still in the stream before anything is
// reserved; one that cannot fit, a source path without its terminator, a model file the
// animation layer refuses, or a cooked record of a kind other than triangle mesh (1) or convex
// mesh (2) fails the load with the engine's file error (what follows an unknown record could
// not be found).
//
// Cooked records are kept as their bytes, for the physics side to cook into meshes (it lies
// above this layer). Reference-counted: the last release deletes it. Game thread only.

#include "anim/XAnimSequence.h"
#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "core/XPlacement.h"
#include "core/XRefCounted.h"
#include "core/XShapes.h"
#include "core/XString.h"
#include "objects/TTrait.h"
#include "objects/XFileObject.h"
#include "objects/XTraitCollection.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitStruct.h"
#include "objects/XTraitVector.h"

#include <cstdint>

struct AnimFile;
struct XAnimId;

enum XCookedMeshKind : int32_t {
    COOKED_TRIANGLE_MESH = 1,
    COOKED_CONVEX_MESH = 2,
};

// One cooked collision mesh as the file holds it: its name (that of the sub-mesh it belongs
// to), its kind and its cooked bytes.
struct XCookedMeshRecord {
    XString name;
    int32_t kind = COOKED_TRIANGLE_MESH;
    TArray<uint8_t> bytes;
};

// The cooked meshes of one group, under its 12-byte key (the physics side reads the key).
struct XCookedMeshGroup {
    uint8_t key[12] = {};
    TArray<XCookedMeshRecord> records;
};

class XMeshObjectShared : public XFileObject, public XRefCounted {
public:
    static constexpr int kSourcePathSize = 260;
    static constexpr int kLodCount = 4;
    static constexpr uint32_t kGroupSectionBit = 0x80000000u;

    XMeshObjectShared();
    ~XMeshObjectShared() override;
    XMeshObjectShared(const XMeshObjectShared&) = delete;
    XMeshObjectShared& operator=(const XMeshObjectShared&) = delete;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;

    // The mesh object's name, which the shared part takes when it loads.
    const char* GetName() const { return m_name.GetText(); }
    void SetName(const char* name) { m_name = name; }

    // settings
    float GetDefaultScale() const { return m_defaultScale; }
    float GetBoundingSphereScale() const { return m_boundingSphereScale; }
    bool UsesPerMeshCulling() const { return m_perMeshCulling; }
    float GetFadeDistance() const { return m_fadeDistance; }
    float GetLodCutoff(int level) const { return m_lodCutoff[level]; }
    const char* GetLodName(int level) const { return m_lodNames[level].GetText(); }
    LOD_TYPE GetLodType() const { return m_lodType; }
    MESH_TYPE GetMeshType() const { return m_meshType; }
    bool IsCollidable() const { return m_collidable; }
    // "Collidable.Shape" and "Collidable.Placement": the model's own collision shape.
    int GetCollidableShape() const { return m_collidableShape.Get(); }
    // How the AI crouches behind the mesh: by its height, always standing or always crouching.
    AI_STANCE GetAIStance() const { return m_aiStance.Get(); }
    const XPlacement& GetCollidablePlacement() const { return m_collidablePlacement.Get(); }
    bool AllowsDecals() const { return m_allowDecals; }
    bool KeepsPhysicsStreams() const { return m_keepPhysicsStreams; }
    const XSphere& GetBoundingSphere() const { return m_sphere; }
    void SetBoundingSphere(const XSphere& sphere) { m_sphere = sphere; }
    const char* GetSourcePath() const { return m_sourcePath.GetText(); }
    void SetSourcePath(const char* path) { m_sourcePath = path; }

    // the model
    // Null without a model file.
    const AnimFile* GetModelFile() const { return m_model.Get(); }
    // The file's bytes as they were read (the writer keeps them to save them again).
    const TArray<uint8_t>& GetModelBytes() const { return m_modelBytes; }
    // Reads the model file from bytes (the stream's form) and runs the animation scan; false,
    // with the shared part left without a model, when the animation layer refuses them.
    bool SetModelBytes(const uint8_t* bytes, int size);
    // Index of the animation of exactly that name; -1 when none.
    int FindAnimationIndex(const char* name) const;
    int GetAnimationCount() const;
    int GetRootMotionCount() const { return m_rootMotionCount; }
    const char* GetRootTrackName() const { return m_rootTrackName.GetText(); }

    // sequences
    const XTraitList<XAnimSequence>::ValueType& GetAnimSequences() const { return m_animSequences.Get(); }
    void AddAnimSequence(XAnimSequence* sequence);
    XAnimSequence* FindAnimSequenceByName(const char* name) const;
    XAnimSequence* FindAnimSequence(const XAnimId& request) const;

    // cooked collision meshes
    bool HasAnimatedCollision() const { return m_animatedCollision; }
    void SetAnimatedCollision(bool animated) { m_animatedCollision = animated; }
    // Group -1 is the ungrouped list; null for a group that is not there.
    const TArray<XCookedMeshRecord>* GetPhysicsRecords(int group) const;
    TArray<XCookedMeshRecord>& GetPhysicsRecords() { return m_physics; }
    TArray<XCookedMeshGroup>& GetPhysicsGroups() { return m_groups; }
    int GetPhysicsGroupCount() const { return m_groups.GetCount(); }

private:
    void ScanAnimations();
    void ReadModel(XFile& stream);
    // Throws the file error for an unknown kind.
    static void ReadCookedRecord(XFile& stream, bool kindFirst, XCookedMeshRecord& record);
    static void WriteCookedRecord(XFileBuffer& buffer, bool kindFirst, const XCookedMeshRecord& record);

    XString m_name;
    XTraitFloat m_defaultScale;
    XTraitFloat m_boundingSphereScale;
    XTraitbool m_perMeshCulling;
    XTraitFloat m_fadeDistance;
    XTraitArrayFixed<float, kLodCount> m_lodCutoff;
    XTraitArrayFixed<XString, kLodCount> m_lodNames;
    XTraitEnum<LOD_TYPE> m_lodType;
    XTraitEnum<MESH_TYPE> m_meshType;
    XTraitbool m_collidable;
    XTraitEnum<EShapeType> m_collidableShape;
    XTraitPlacement m_collidablePlacement;
    XTraitbool m_allowFootprints;
    XTraitbool m_allowDecals;
    XTraitEnum<COLLISION_BEHAVIOR> m_collisionBehavior;
    XTraitbool m_keepPhysicsStreams;
    XTraitEnum<EMESH_BILLBOARD_TYPE> m_billboardType;
    XTraitFloat m_billboardCutoff;
    XTraitList<XAnimSequence> m_animSequences;
    XTraitEnum<AI_STANCE> m_aiStance;

    XSphere m_sphere{Vec3{}, -1.0f};
    XString m_sourcePath;
    TArray<uint8_t> m_modelBytes;
    TAutoPtr<AnimFile> m_model;
    XString m_rootTrackName;
    int32_t m_rootMotionCount = 0;
    bool m_animatedCollision = false;
    TArray<XCookedMeshRecord> m_physics;
    TArray<XCookedMeshGroup> m_groups;
};
