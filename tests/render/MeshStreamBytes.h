#pragma once
// Mesh object streams spelled out field by field for the render tests and the fuzz seeds: the
// shared part's settings, sphere, path, model file and cooked records, then the four record
// lists. Each field can be changed before the bytes are made.

#include "objects/TraitTestSupport.h"
#include "platform/anim/AnimModelFile.h"

#include <string>
#include <vector>

namespace mesh_test {

struct CookedRecord {
    std::string name;
    int32_t kind = 1;
    std::string bytes;
};

struct CookedGroup {
    std::string key = std::string(12, 'k');
    std::vector<CookedRecord> records;
};

struct Sequence {
    std::string name;
    int32_t animClass = 0;
    int32_t seq = 0;
    uint32_t flags = 0;
};

struct MeshStream {
    std::string name = "crate";
    float fadeDistance = 10.0f;
    float cutoffs[4] = {50, 50, 50, 50};
    std::string lodNames[4];
    int32_t lodType = 0;
    std::vector<Sequence> sequences;
    float sphere[4] = {0, 0, 0, 1};
    std::string path = "meshes\\crate.gltf";
    bool terminatePath = true;
    std::string model;   // model file bytes
    std::vector<CookedRecord> cooked;
    bool animatedCollision = false;
    bool groupSection = false;
    std::vector<CookedGroup> groups;
    int32_t materialCount = 0;
    int32_t attachmentCount = 0;
    int32_t subMeshCount = 0;
    int32_t extraSubMeshCount = 0;

    // The shared part's settings in their binary trait form, in table order.
    void Traits(Bytes& b) const
    {
        b.F32(1.0f).F32(1.0f).U8(1).F32(fadeDistance);
        b.Floats(cutoffs[0], cutoffs[1], cutoffs[2], cutoffs[3]);
        for (const std::string& n : lodNames)
            b.Str(n.c_str());
        b.I32(lodType).I32(0);                         // LOD.Type, Type.Type
        b.U8(0).I32(0).DefaultPlacement();             // collidable, shape, placement
        b.U8(0).U8(1).I32(0).U8(0);                    // footprints, decals, behaviour, keep streams
        b.I32(0).F32(50.0f);                           // billboard type and cutoff
        b.U32(static_cast<uint32_t>(sequences.size()));
        for (const Sequence& s : sequences)
            // type, name; traits: sequence name, flags, loop count, speed, class, kind; no messages
            b.U32(145).Str(s.name.c_str()).Str(s.name.c_str()).U32(s.flags).U32(1).F32(1.0f).I32(s.animClass)
                .I32(s.seq).U32(0);
        b.I32(0);                                      // AI stance
    }

    std::string Shared() const
    {
        Bytes b;
        Traits(b);
        b.Floats(sphere[0], sphere[1], sphere[2], sphere[3]);
        std::string p = path;
        p.resize(260, terminatePath ? '\0' : 'x');
        std::string out = b;
        out += p;
        Bytes rest;
        rest.U8(0).U32(static_cast<uint32_t>(model.size()));
        out += rest.str() + model;
        Bytes records;
        records.U32(static_cast<uint32_t>(cooked.size()) | (groupSection ? 0x80000000u : 0u));
        for (const CookedRecord& r : cooked) {
            records.Str(r.name.c_str()).I32(r.kind).U32(static_cast<uint32_t>(r.bytes.size()));
            out += records.str() + r.bytes;
            records = Bytes();
        }
        records.U8(animatedCollision ? 1 : 0);
        if (groupSection) {
            records.U32(static_cast<uint32_t>(groups.size()));
            out += records.str();
            records = Bytes();
            for (const CookedGroup& g : groups) {
                out += g.key;
                records.U32(static_cast<uint32_t>(g.records.size()));
                for (const CookedRecord& r : g.records) {
                    records.I32(r.kind).Str(r.name.c_str()).U32(static_cast<uint32_t>(r.bytes.size()));
                    out += records.str() + r.bytes;
                    records = Bytes();
                }
                out += records.str();
                records = Bytes();
            }
        }
        return out + records.str();
    }

    // The mesh object's body (after its type id).
    std::string Body() const
    {
        Bytes head;
        head.Str(name.c_str());
        Bytes lists;
        lists.I32(materialCount).I32(attachmentCount).I32(subMeshCount).I32(extraSubMeshCount);
        return head.str() + Shared() + lists.str();
    }
    // The typed record: id 1, then the body.
    std::string Record() const { return Bytes().U32(1).str() + Body(); }
    // A mesh file: version, a word not used, the record.
    std::string File(int32_t version = 180) const { return Bytes().I32(version).I32(0).str() + Record(); }
};

// A model "figure" of two bones and an animation "Walk" whose root group moves 2 units a loop.
inline std::string FigureModel()
{
    AnimFile f;
    f.model.name = "figure";
    AnimTransform rest;
    f.model.skeleton.AddBone("root", -1, rest, AnimMat4(), 0.0f);
    rest.flags = ANIM_HAS_POSITION;
    rest.position[2] = 1.0f;
    f.model.skeleton.AddBone("Head", 0, rest, AnimMat4(), 0.0f);
    f.model.skeleton.ComputeInverseWorldRest();
    AnimAnimation& a = f.animations.emplace_back();
    a.SetName("Walk");
    a.SetDuration(1.5f);
    a.AddTrackGroup("figure").SetLoopTranslation(0, -2, 0);
    AnimAnimation& idle = f.animations.emplace_back();
    idle.SetName("Idle");
    idle.SetDuration(2.0f);
    idle.AddTrackGroup("figure");
    std::vector<uint8_t> bytes;
    AnimWriteModelFile(f, bytes);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace mesh_test
