// Bone traversal: particles of an emitter hanging from a skeleton's bone pick bones by the
// mode (any bone, the bone and its children, the bone and its parents), never the root or a
// marker bone, and are drawn shifted by the chosen bone's offset from the attachment bone.
#include "FxTestSupport.h"

#include "anim/XAnimTypes.h"
#include "anim/XSkeleton.h"
#include "objects/TraitTestSupport.h"
#include "platform/anim/AnimModelFile.h"
#include "render/MeshStreamBytes.h"
#include "render/XMeshObject.h"
#include "render/XRenderTypes.h"
#include "support/MathExpect.h"
#include "scene/XPlacedObjectMesh.h"

#include <set>
#include <vector>

namespace {

// root(0) - Spine(1) - Arm(2) - collision_hand(3); root - Leg(4); each bone 1 above its parent
// along its own axis (Spine z, Arm x, hand x, Leg y).
std::string BranchModel()
{
    AnimFile f;
    f.model.name = "branch";
    const auto add = [&](const char* name, int parent, float x, float y, float z) {
        AnimTransform rest;
        rest.flags = ANIM_HAS_POSITION;
        rest.position[0] = x;
        rest.position[1] = y;
        rest.position[2] = z;
        f.model.skeleton.AddBone(name, parent, rest, AnimMat4(), 0.0f);
    };
    add("root", -1, 0, 0, 0);
    add("Spine", 0, 0, 0, 1);
    add("Arm", 1, 1, 0, 0);
    add("collision_hand", 2, 1, 0, 0);
    add("Leg", 0, 0, 1, 0);
    f.model.skeleton.ComputeInverseWorldRest();
    std::vector<uint8_t> bytes;
    AnimWriteModelFile(f, bytes);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

class ParticleBones : public ParticleTest {
protected:
    void SetUp() override
    {
        RegisterAnimTypes();
        RegisterRenderTypes();
        ParticleTest::SetUp();
        mesh_test::MeshStream stream;
        stream.model = BranchModel();
        ReadFrom(stream.Body(), [&](XFile& s) { definition.Load(s); });
        figure.SetName("Figure");
        figure.InitSpawned(&definition, nullptr, false);
    }

    // The bones chosen by 20 particles of an emitter hanging from Arm in 'mode'.
    std::set<int> Chosen(int mode)
    {
        Define("Motes", [](XParticle& d) { d.spawnCount = 20; });
        XParticleEmitter* emitter = Spawn("Motes");
        EXPECT_NE(emitter, nullptr);
        if (!emitter)
            return {};
        emitter->SetBoneTraversal(mode);
        emitter->AttachToBone(&figure, 2);
        for (int i = 0; i < emitter->GetSlotCount(); ++i) {
            XParticleSnapshot p;
            p.born = p.active = true;
            p.life = 1.0f;
            p.position = Vec3(0.5f, 0.0f, 0.0f);
            emitter->SetParticle(i, p);
        }
        emitter->UpdateAttachedTransform();
        const XSkeleton* skeleton = figure.GetMeshObject()->GetSkeleton();
        std::set<int> bones;
        for (int i = 0; i < emitter->GetSlotCount(); ++i) {
            const XParticleRecord& r = emitter->GetRecords()[i];
            bones.insert(r.boneIndex);
            if (r.boneIndex > 0) {
                const Vec3 expected =
                    Vec3(0.5f, 0.0f, 0.0f) + skeleton->GetBonePosition(r.boneIndex) - skeleton->GetBonePosition(2);
                EXPECT_TRUE(Vec3Near(r.bonePosition, expected, 1e-5f)) << "bone " << r.boneIndex;
            }
        }
        emitter->Detach();
        return bones;
    }

    XMeshObject definition;
    XPlacedObjectMesh figure;
};

TEST_F(ParticleBones, EachModeChoosesAmongItsBones)
{
    ASSERT_TRUE(figure.HasSkeleton());
    ASSERT_EQ(figure.GetMeshObject()->GetSkeleton()->GetBoneCount(), 5);
    // only Arm itself: the hand is a marker bone
    EXPECT_EQ(Chosen(ATTACH_PARTICLE_BONE_TRAVERSAL_CHILDREN), (std::set<int>{2}));
    // Arm and Spine; never the root
    EXPECT_EQ(Chosen(ATTACH_PARTICLE_BONE_TRAVERSAL_PARENTS), (std::set<int>{1, 2}));
    EXPECT_EQ(Chosen(ATTACH_PARTICLE_BONE_TRAVERSAL_ALL), (std::set<int>{1, 2, 4}));
}
