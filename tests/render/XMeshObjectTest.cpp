// Mesh object streams byte by byte: every field of the shared part, the cooked records in both
// lists, an unknown cooked kind, damaged model files and truncated streams; clones; levels of
// detail by distance and size culling.
#include "render/XMeshObject.h"

#include "MeshStreamBytes.h"
#include "MeshViewDouble.h"
#include "anim/XAnimSequence.h"
#include "anim/XAnimTypes.h"
#include "anim/XSkeleton.h"
#include "platform/anim/AnimModelFile.h"
#include "render/XMeshObjectShared.h"
#include "render/XMeshView.h"
#include "render/XRenderTypes.h"
#include "support/ExceptionKind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace mesh_test;

// A stream with a record of every kind: model, sequence, cooked mesh, group.
MeshStream EveryKindOfRecord()
{
    MeshStream s;
    s.model = FigureModel();
    s.sequences = {{"Walk", 0, 0, 0}};
    s.cooked = {{"Box01", 1, "abc"}};
    s.groupSection = true;
    s.groups = {{std::string(12, 'g'), {{"Leg", 1, "leg"}}}};
    return s;
}

class MeshObjectTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterAnimTypes();
        RegisterRenderTypes();
    }

    // Reads the body into a new mesh object; 'left' gets the bytes it did not read.
    static std::unique_ptr<XMeshObject> Load(const std::string& body, size_t* left = nullptr)
    {
        auto mesh = std::make_unique<XMeshObject>();
        const size_t remaining = ReadFrom(body, [&](XFile& stream) { mesh->Load(stream); });
        if (left)
            *left = remaining;
        return mesh;
    }
    static int LoadKind(const std::string& body)
    {
        return ExceptionKindOf([&] { Load(body); });
    }
};

TEST_F(MeshObjectTest, DefaultSettingsAreTheSpelledOutTraits)
{
    XMeshObjectShared shared;
    Bytes expected;
    MeshStream().Traits(expected);
    EXPECT_EQ(Written([&](XFileBuffer& b) { shared.SaveTraits(b); }), expected.str());
    EXPECT_FLOAT_EQ(shared.GetBoundingSphere().radius, -1.0f);
}

TEST_F(MeshObjectTest, ReadsEveryFieldOfTheStream)
{
    MeshStream s;
    s.fadeDistance = 4.0f;
    s.cutoffs[1] = 80.0f;
    s.lodNames[1] = "crate_lod1";
    s.sequences = {{"walk", 1, 2, 0x10}, {"Other", 0, 0, 0}};
    s.sphere[0] = 1;
    s.sphere[3] = 2.5f;
    s.model = FigureModel();
    s.cooked = {{"Box01", 1, "tri-bytes"}, {"Hull", 2, "convex"}};
    s.animatedCollision = true;
    s.groupSection = true;
    s.groups = {{std::string("group-key-12"), {{"Arm", 2, "arm"}}}};

    size_t left = 99;
    auto mesh = Load(s.Body(), &left);
    EXPECT_EQ(left, 0u);
    EXPECT_STREQ(mesh->GetName(), "crate");
    EXPECT_TRUE(mesh->IsLoaded());
    const XMeshObjectShared& shared = mesh->GetShared();
    EXPECT_STREQ(shared.GetName(), "crate");
    EXPECT_FLOAT_EQ(shared.GetFadeDistance(), 4.0f);
    EXPECT_FLOAT_EQ(shared.GetLodCutoff(1), 80.0f);
    EXPECT_STREQ(shared.GetLodName(1), "crate_lod1");
    EXPECT_FLOAT_EQ(shared.GetBoundingSphere().centre.x, 1.0f);
    EXPECT_FLOAT_EQ(shared.GetBoundingSphere().radius, 2.5f);
    EXPECT_STREQ(shared.GetSourcePath(), "meshes\\crate.gltf");

    // the model: instance, skeleton, animations and what the scan gave the sequences
    ASSERT_NE(shared.GetModelFile(), nullptr);
    ASSERT_NE(mesh->GetModelInstance(), nullptr);
    ASSERT_NE(mesh->GetSkeleton(), nullptr);
    EXPECT_EQ(mesh->GetSkeleton()->GetBoneCount(), 2);
    EXPECT_EQ(mesh->GetSkeleton()->FindBone("head"), 1);
    EXPECT_EQ(shared.FindAnimationIndex("Walk"), 0);
    EXPECT_EQ(shared.FindAnimationIndex("walk"), -1);   // exact names only
    EXPECT_EQ(shared.GetRootMotionCount(), 1);
    XAnimSequence* walk = shared.FindAnimSequenceByName("WALK");
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->GetDuration(), 1.5f);
    EXPECT_FLOAT_EQ(walk->GetLoopTranslation().y, -2.0f);
    Mat4 head;
    ASSERT_TRUE(mesh->GetSkeleton()->GetBoneWorldMatrix(1, head));
    EXPECT_FLOAT_EQ(head.m[3][2], 1.0f);
    EXPECT_FALSE(mesh->GetSkeleton()->GetBoneWorldMatrix(2, head));

    // by kind: class, sequence and the hand bit must all agree
    XAnimId request(ANIM_CLASS(1), ANIM_SEQ(2));
    EXPECT_EQ(shared.FindAnimSequence(request), nullptr);
    request.m_leftHand = 1;
    EXPECT_EQ(shared.FindAnimSequence(request), walk);

    // cooked records: name, kind and bytes, in both lists
    const TArray<XCookedMeshRecord>* records = shared.GetPhysicsRecords(-1);
    ASSERT_EQ(records->GetCount(), 2);
    EXPECT_STREQ((*records)[0].name.GetText(), "Box01");
    EXPECT_EQ((*records)[1].kind, COOKED_CONVEX_MESH);
    EXPECT_EQ(std::string((*records)[1].bytes.begin(), (*records)[1].bytes.end()), "convex");
    EXPECT_TRUE(shared.HasAnimatedCollision());
    ASSERT_EQ(shared.GetPhysicsGroupCount(), 1);
    const TArray<XCookedMeshRecord>* group = shared.GetPhysicsRecords(0);
    ASSERT_EQ(group->GetCount(), 1);
    EXPECT_STREQ((*group)[0].name.GetText(), "Arm");
    EXPECT_EQ(shared.GetPhysicsRecords(1), nullptr);
}

TEST_F(MeshObjectTest, SavesTheBytesItRead)
{
    const MeshStream s = EveryKindOfRecord();
    auto mesh = Load(s.Body());
    EXPECT_EQ(Written([&](XFileBuffer& b) { mesh->Save(b); }), s.Record());
}

TEST_F(MeshObjectTest, UnknownCookedKindFailsTheLoad)
{
    // Reading on after a record of unknown kind would take its size and bytes for the lists
    // that follow; the load fails instead, in either list.
    MeshStream s;
    s.cooked = {{"First", 1, "one"}, {"Odd", 3, "three"}};
    EXPECT_EQ(LoadKind(s.Body()), QDV_EXCEPTION_FILE_ERROR);
    MeshStream grouped;
    grouped.groupSection = true;
    grouped.groups = {{std::string(12, 'g'), {{"Leg", 1, "leg"}, {"Odd", 0, "x"}}}};
    EXPECT_EQ(LoadKind(grouped.Body()), QDV_EXCEPTION_FILE_ERROR);
}

TEST_F(MeshObjectTest, DamagedStreamsAreFileErrors)
{
    struct Case {
        const char* what;
        MeshStream stream;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto change) {
        MeshStream s;
        s.model = FigureModel();
        s.cooked = {{"Box01", 1, "abc"}};
        change(s);
        cases.push_back({what, s});
    };
    add("model file the animation layer refuses", [](MeshStream& s) { s.model[0] = 'X'; });
    add("model file cut short", [](MeshStream& s) { s.model.resize(s.model.size() - 3); });
    add("path without terminator", [](MeshStream& s) { s.terminatePath = false; });
    add("a material record of a kind not registered", [](MeshStream& s) { s.materialCount = 1; });
    add("a sub-mesh count past the bytes", [](MeshStream& s) { s.subMeshCount = 0x7fffffff; });
    add("a negative attachment count", [](MeshStream& s) { s.attachmentCount = -1; });
    for (const Case& c : cases)
        EXPECT_EQ(LoadKind(c.stream.Body()), QDV_EXCEPTION_FILE_ERROR) << c.what;

    // Counts and sizes that claim more than the stream holds fail before anything is reserved.
    MeshStream s;
    std::string body = s.Body();
    Bytes big;
    big.U32(0x7fffffff);
    const size_t header = body.size() - 16 - 1 - 4;   // the record header before animated byte
    std::string hugeRecords = body;
    hugeRecords.replace(header, 4, big.str());
    EXPECT_EQ(LoadKind(hugeRecords), QDV_EXCEPTION_FILE_ERROR);
    const size_t modelSize = header - 4;
    std::string hugeModel = body;
    hugeModel.replace(modelSize, 4, big.str());
    EXPECT_EQ(LoadKind(hugeModel), QDV_EXCEPTION_FILE_ERROR);
}

TEST_F(MeshObjectTest, EveryTruncationIsAFileError)
{
    const MeshStream s = EveryKindOfRecord();
    const std::string body = s.Body();
    for (size_t n = 0; n < body.size(); ++n)
        ASSERT_EQ(LoadKind(body.substr(0, n)), QDV_EXCEPTION_FILE_ERROR) << "cut at " << n;
}

TEST_F(MeshObjectTest, CloneSharesTheSharedPartWithItsOwnSkeleton)
{
    MeshStream s;
    s.model = FigureModel();
    auto mesh = Load(s.Body());
    std::unique_ptr<XMeshObject> clone(mesh->Clone());
    EXPECT_TRUE(clone->IsInstance());
    EXPECT_FALSE(mesh->IsInstance());
    EXPECT_EQ(&clone->GetShared(), &mesh->GetShared());
    EXPECT_EQ(mesh->GetShared().GetRefCount(), 2);
    ASSERT_NE(clone->GetSkeleton(), nullptr);
    EXPECT_NE(clone->GetSkeleton(), mesh->GetSkeleton());
    EXPECT_EQ(clone->GetSkeleton()->GetBoneCount(), 2);
    clone.reset();
    EXPECT_EQ(mesh->GetShared().GetRefCount(), 1);
}

TEST_F(MeshObjectTest, LevelsSwitchAtTheirCutoffsAndTheLastOneFades)
{
    MeshStream s;
    s.lodNames[1] = "elsewhere";
    auto mesh = Load(s.Body());
    mesh->SetupLods();
    ASSERT_EQ(mesh->GetLodCount(), 1);   // no table: no level meshes

    // One level only: the cutoff of level 0 ends drawing, the last 10 units fade.
    const OpenView lodOn(true);
    struct Row {
        float distance;
        bool drawn;
        float fade;
    };
    for (const Row& row : {Row{30, true, 1.0f}, Row{45, true, 0.6f}, Row{51, false, 0}, Row{60, false, 0}}) {
        const bool drawn = mesh->PrepareDraw({}, At(row.distance), &lodOn, false);
        EXPECT_EQ(drawn, row.drawn) << row.distance;
        if (drawn) {
            EXPECT_EQ(mesh->GetLodIndex(), 0);
            EXPECT_NEAR(mesh->GetFade(), row.fade, 1e-5) << row.distance;
        }
    }
    // With the option off every cutoff is 999999: level 0 at any reasonable distance.
    const OpenView lodOff(false);
    EXPECT_TRUE(mesh->PrepareDraw({}, At(300), &lodOff, false));
    EXPECT_EQ(mesh->GetLodIndex(), 0);
    EXPECT_FLOAT_EQ(mesh->GetFade(), 1.0f);
}

TEST_F(MeshObjectTest, SizeCullingFadesThenCulls)
{
    MeshStream s;
    auto mesh = Load(s.Body());
    const OpenView lodOff(false);
    EXPECT_TRUE(mesh->PrepareDraw({}, At(400), &lodOff, false));
    EXPECT_FLOAT_EQ(mesh->GetFade(), 1.0f);   // 1/400 is above 3/1280
    ASSERT_TRUE(mesh->PrepareDraw({}, At(500), &lodOff, false));
    EXPECT_NEAR(mesh->GetFade(), (0.002f - 0.0015625f) / (0.00234375f - 0.0015625f), 1e-3);
    EXPECT_FALSE(mesh->PrepareDraw({}, At(700), &lodOff, false));
    // HUD objects have no distance: never size-culled, and occluders do not hide them.
    OpenView hudView(false);
    hudView.occluded = true;
    XMeshDrawRequest hud;
    hud.isHud = true;
    EXPECT_TRUE(mesh->PrepareDraw(hud, At(700), &hudView, false));
    EXPECT_FLOAT_EQ(mesh->GetCameraDistanceSq(), 0.0f);
    hudView.occluded = false;
    hudView.inFrustum = false;
    // Outside the frustum, or behind an occluder unless exempt.
    EXPECT_FALSE(mesh->PrepareDraw({}, At(10), &hudView, false));
    OpenView occluded(false);
    occluded.occluded = true;
    EXPECT_FALSE(mesh->PrepareDraw({}, At(10), &occluded, false));
    XMeshDrawRequest exempt;
    exempt.exemptFromOcclusion = true;
    EXPECT_TRUE(mesh->PrepareDraw(exempt, At(10), &occluded, false));
    EXPECT_TRUE(mesh->PrepareDraw({}, At(10), &occluded, true));   // skipping culling
}

TEST_F(MeshObjectTest, SizeFadeBounds)
{
    EXPECT_FLOAT_EQ(XMeshObject::SizeFade(XMeshObject::kSizeKeep), 1.0f);
    EXPECT_NEAR(XMeshObject::SizeFade(XMeshObject::kSizeCull), 0.0f, 1e-4);
    EXPECT_LT(XMeshObject::SizeFade(XMeshObject::kSizeCull * 0.99f), 0.0f);
}

TEST_F(MeshObjectTest, VisibilityIsComputedOncePerFrame)
{
    auto mesh = Load(MeshStream().Body());
    OpenView view(false);
    EXPECT_TRUE(mesh->IsVisible(At(10), view));
    view.inFrustum = false;
    EXPECT_TRUE(mesh->IsVisible(At(10), view));   // same frame: the cached answer
    view.frame = 2;
    EXPECT_FALSE(mesh->IsVisible(At(10), view));
}

} // namespace
