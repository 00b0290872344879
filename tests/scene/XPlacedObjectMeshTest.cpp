// Placed meshes, attachments, walls, terrain and collision objects in a scene with a running
// physics scene: traits in their file form, collidables made and released with the area,
// collision following visibility, attachments on bones, fades, and the lights a lit mesh
// picks.

#include "PlacedMeshWorld.h"

#include "anim/XSkeleton.h"
#include "objects/XObjectMgr.h"
#include "physics/XCollidablePhysX.h"
#include "platform/physics/PhysScene.h"
#include "render/RenderSceneDouble.h"
#include "render/XEffect.h"
#include "render/XMesh.h"
#include "render/XMeshObjectShared.h"
#include "render/XRenderItem.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"
#include "scene/XAttachment.h"
#include "scene/XCollisionObject.h"
#include "scene/XLight.h"
#include "scene/XLightEnv.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XTerrainObject.h"
#include "scene/XWallObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Fixture for the area tests. The area is not part of the scene's regions, so tests fill it,
// activate it directly, step its objects and deactivate it; the ones that need a current area
// build their own region inside a scene.
class PlacedMeshTest : public ::testing::Test {
protected:
    XMeshTable& Table() { return world.table; }

    // Makes an object, names it and hands it to the manager, which holds it from then on; the
    // returned pointer is borrowed and goes stale when the manager destroys the object. Without a
    // model the trait is left at its default.
    template <class T>
    T* Add(XObjectMgr& manager, const char* name, const char* model = nullptr)
    {
        auto* object = new T;
        object->SetName(name);
        if (model) {
            // EXPECT rather than ASSERT, because ASSERT returns without a value and would not
            // compile in a function that returns a pointer.
            EXPECT_TRUE(object->SetTraitText("Model.Name", model));
        }
        manager.AddChild(object);
        return object;
    }

    PlacedMeshWorld world;
    XArea area;   // after the world: its objects go before the scene graph
};

// The record of 'original' read into a fresh object of its class writes the same bytes.
template <class T>
void ExpectRoundTrip(T& original, std::initializer_list<std::pair<const char*, const char*>> traits)
{
    // A trait the class does not accept ends this helper at once, but the calling test carries on
    // with its next class.
    for (auto [key, text] : traits)
        ASSERT_TRUE(original.SetTraitText(key, text)) << key;
    const std::string saved = SavedBytes(original);
    T copy;
    EXPECT_EQ(ReadBytes(saved, [&](XFile& s) { XFileObjectTyped::LoadFromStream(copy, s); }), 0u);
    // Comparing the two saves covers the whole record, including traits the caller did not set,
    // without naming a getter for each.
    EXPECT_EQ(SavedBytes(copy), saved);
}

TEST_F(PlacedMeshTest, TraitsRoundTripInFileOrder)
{
    XPlacedObjectMesh mesh;
    mesh.SetName("Crate");
    ExpectRoundTrip(mesh, {{"Model.Name", "crate"}, {"Physics.Dynamic", "true"}, {"Physics.Friction.Static", "2.5"},
                           {"Collidable.Shape", "Capsule"}, {"Animation.Sequence.Start", "Walk"},
                           {"Physics.Dynamic Collision Sound.Cue Name", "thud"}, {"AI.Has Behavior", "true"}});
    // Read through getters as well, which shows that the texts reached the typed fields and did
    // not merely survive as text.
    EXPECT_TRUE(mesh.HasBehavior());
    EXPECT_TRUE(mesh.IsDynamic());

    XWallObject wall;
    ExpectRoundTrip(wall, {{"Model.Name", "crate"}, {"Wall.Force Visible", "true"}, {"Wall.Play Boundary Effect", "false"}});
    XTerrainObject terrain;
    ExpectRoundTrip(terrain, {{"Model.Name", "ground"}, {"Lighting.Environment", "Night"}});
    XCollisionObject collision;
    ExpectRoundTrip(collision, {{"Collision.Shape", "Box"}, {"Collision.Behavior", "Footprint"}, {"Material Type", "Metal"}});
    EXPECT_EQ(collision.GetBehavior(), 3);

    XAttachmentMesh attachment;
    attachment.SetAttachmentName("Lamp");
    ExpectRoundTrip(attachment, {{"Attach.RtgName", "crate"}, {"Attach.Node", "head"}, {"Attach.Visibility", "Invisible Detached"},
                                 {"Attach.Scale With Parent", "true"}});
    XAttachmentTrigger trigger;
    ExpectRoundTrip(trigger, {{"Trigger.Type", "Cube"}, {"Trigger.In.Message", "MESSAGE_TRIGGER_IN"},
                              {"Trigger.Out.UserData", "gone"}});
    XAttachmentLight light;
    ExpectRoundTrip(light, {{"Parms.Diffuse", "1 0.5 0.25 1"}, {"Light.Flicker", "0.2"}, {"Light.Shadow.Caster", "true"}});
}

TEST_F(PlacedMeshTest, ATemplateGivesItsTraitsButNotTheNameOrPlacement)
{
    // The template differs from the mesh in model, position, rotation and scale, so whatever is
    // taken over shows up in the checks below.
    XPlacedObjectMesh templ;
    templ.SetTraitText("Model.Name", "walker");
    templ.SetTraitText("Physics.Dynamic", "true");
    templ.SetTraitText("Position.Placement", "(9 9 9) (0 0 90) (2 2 2)");
    XPlacedObjectMesh mesh;
    mesh.SetTraitText("Model.Name", "crate");
    mesh.SetTraitText("Position.Placement", "(1 2 3) (0 0 0) (1 1 1)");
    // Without the second argument the mesh keeps its own model, position and scale and takes the
    // physics trait. With it, the template's scale of 2 is taken too, but the position stays at
    // (1, 2, 3).
    mesh.ApplyTemplate(templ, false);
    EXPECT_STREQ(mesh.GetModelName(), "crate");
    EXPECT_TRUE(mesh.IsDynamic());
    EXPECT_EQ(mesh.GetPosition(), (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(mesh.GetPlacement().scale.x, 1.0f);
    mesh.ApplyTemplate(templ, true);
    EXPECT_EQ(mesh.GetPosition(), (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(mesh.GetPlacement().scale.z, 2.0f);
    // A row of the world matrix carries the scale in its length, so a length of 2 shows that the
    // matrix was rebuilt and not just the placement record changed.
    EXPECT_NEAR(mesh.GetWorldMatrix().GetRow(2).Length(), 2.0f, 1e-5f);
}

TEST_F(PlacedMeshTest, CollidablesComeAndGoWithTheArea)
{
    XContainer& objects = area.GetObjects();
    auto* crate = Add<XPlacedObjectMesh>(objects, "Crate", "crate");
    auto* wall = Add<XWallObject>(objects, "Wall", "crate");
    auto* post = Add<XCollisionObject>(objects, "Post");
    post->SetTraitText("Collision.Shape", "Box");
    auto* ghost = Add<XCollisionObject>(objects, "Ghost");
    // A triangle mesh shape needs a mesh, and this object has none, so it is expected to end up
    // without a collidable. A box, as on the post, needs no mesh.
    ghost->SetTraitText("Collision.Shape", "Triangle Mesh");
    auto* noModel = Add<XPlacedObjectMesh>(objects, "Nothing");
    auto* terrain = Add<XTerrainObject>(area.GetTerrains(), "Ground", "ground");
    auto* bareTerrain = Add<XTerrainObject>(area.GetTerrains(), "Bare");

    // The second round activates the same objects again, which fails if the first Deactivate left
    // anything behind or threw away what creation needs.
    for (int round = 0; round < 2; ++round) {
        XSceneObject::ActivateObject(&area);
        ASSERT_NE(crate->GetCollidable(), nullptr);
        EXPECT_EQ(crate->GetCollidable()->GetGroup(), XPlacedObjectMesh::GROUP_STATIC);
        ASSERT_NE(wall->GetCollidable(), nullptr);
        EXPECT_EQ(wall->GetCollidable()->GetGroup(), XWallObject::kWallGroup);
        EXPECT_TRUE(wall->DoesNotGenerateWaypoints());
        ASSERT_NE(post->GetCollidable(), nullptr);
        EXPECT_EQ(post->GetCollidable()->GetBodyKind(), XCollidable::BODY_KINEMATIC);
        EXPECT_EQ(ghost->GetCollidable(), nullptr);
        EXPECT_EQ(noModel->GetCollidable(), nullptr);
        ASSERT_NE(terrain->GetCollidable(), nullptr);
        EXPECT_EQ(terrain->GetCollidable()->GetGroup(), XTerrainObject::kTerrainGroup);
        EXPECT_EQ(bareTerrain->GetMeshObject(), nullptr);
        // The crate, the wall, the post and the terrain have one actor each. The ghost, the object
        // without a model and the bare terrain add none.
        EXPECT_EQ(world.ActorCount(), 4);
        // The terrain queues itself for drawing; one without a model stays inert.
        XSceneDrawQueues& queues = world.fixture.scene.GetQueues();
        // Emptied first so that the count below covers just the two calls that follow.
        queues.objects.RemoveAll();
        terrain->SetupPrimitives();
        bareTerrain->SetupPrimitives();
        ASSERT_EQ(queues.objects.GetCount(), 1);
        EXPECT_EQ(queues.objects[0], terrain);
        queues.objects.RemoveAll();

        area.Deactivate();
        // Counting actors in the physics scene catches a body that was forgotten there although
        // its owner's pointer was cleared.
        EXPECT_EQ(world.ActorCount(), 0) << "round " << round;
        EXPECT_EQ(crate->GetCollidable(), nullptr);
        EXPECT_EQ(terrain->GetCollidable(), nullptr);
    }
}

TEST_F(PlacedMeshTest, ShapesAndGroupsFollowTheTraits)
{
    XContainer& objects = area.GetObjects();
    struct Case {
        const char* shape;
        bool dynamic;
        bool moveable;
        int bodyKind;
        uint32_t group;
    };
    // The moveable flag changes the body kind but not the group: a moveable box that is not
    // dynamic is kinematic yet stays in the static group.
    const Case cases[] = {
        {"Box", false, false, XCollidable::BODY_STATIC, XPlacedObjectMesh::GROUP_STATIC},
        {"Box", false, true, XCollidable::BODY_KINEMATIC, XPlacedObjectMesh::GROUP_STATIC},
        {"Sphere", true, false, XCollidable::BODY_DYNAMIC, XPlacedObjectMesh::GROUP_DYNAMIC},
        // Physics cannot move a triangle mesh: a dynamic one stays static.
        {"Triangle Mesh", true, false, XCollidable::BODY_STATIC, XPlacedObjectMesh::GROUP_STATIC},
    };
    std::vector<XPlacedObjectMesh*> made;
    for (const Case& c : cases) {
        auto* mesh = Add<XPlacedObjectMesh>(objects, c.shape, "crate");
        mesh->SetTraitText("Collidable.Shape", c.shape);
        mesh->SetTraitText("Physics.Dynamic", c.dynamic ? "true" : "false");
        // Set before activation, because the body kind and group are chosen when the collidable is
        // made.
        mesh->SetMoveable(c.moveable);
        // Kept in the order of the cases, so that one index serves both lists below.
        made.push_back(mesh);
    }
    auto* figure = Add<XPlacedObjectMesh>(objects, "Figure", "walker");
    figure->SetTraitText("Collidable.Shape", "Capsule");

    XSceneObject::ActivateObject(&area);
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(cases[i].shape);
        ASSERT_NE(made[i]->GetCollidable(), nullptr);
        EXPECT_EQ(made[i]->GetCollidable()->GetBodyKind(), cases[i].bodyKind);
        EXPECT_EQ(made[i]->GetCollidable()->GetGroup(), cases[i].group);
    }
    // A mesh with animations collides in the animated group.
    ASSERT_NE(figure->GetCollidable(), nullptr);
    EXPECT_EQ(figure->GetCollidable()->GetGroup(), XPlacedObjectMesh::GROUP_ANIMATED);
    // The walker's own data has no shape and no cooked mesh: without a shape of its own there
    // is nothing to collide with.
    figure->SetTraitText("Collidable.Shape", "No Shape");
    // The figure still has its capsule from the activation. Making the collidable again with no
    // shape must also drop the old one, not just decline to build a new one.
    figure->CreateCollidable(0, false, nullptr);
    EXPECT_EQ(figure->GetCollidable(), nullptr);
    area.Deactivate();

    // A mesh whose data asks for animated collision gets a collidable that follows its bones,
    // whatever its shape says.
    world.AddMesh("Name = walker\nShape = Figure\n", [](XMeshObject& mesh) { mesh.GetShared().SetAnimatedCollision(true); });
    // The new walker was registered while the area was inactive, and this activation picks it up.
    // The figure's own trait still says "No Shape", so the collidable can only come from the mesh
    // data.
    XSceneObject::ActivateObject(&area);
    ASSERT_NE(figure->GetCollidable(), nullptr);
    EXPECT_TRUE(figure->GetCollidable()->IsAnimated());
    EXPECT_EQ(figure->GetCollidable()->GetGroup(), XPlacedObjectMesh::GROUP_ANIMATED);
    // Runs the animated collidable through a few physics steps, so that it is released after use
    // and not just after creation.
    world.Step(area.GetObjects(), 3);
    area.Deactivate();
    EXPECT_EQ(figure->GetCollidable(), nullptr);
    EXPECT_EQ(world.ActorCount(), 0);
}

// A scene of its own is needed here because the test destroys it while its area is still active,
// which the fixture's scene could not survive.
TEST_F(PlacedMeshTest, ASceneGoingWithAnActiveAreaLetsItsBodiesGoFirst)
{
    auto scene = std::make_unique<XSceneWin32>();
    XSceneWin32* saved = g_pScene;
    // Made current before anything is activated, so that the objects create their bodies in this
    // scene and the count of two below is taken from its graph.
    g_pScene = scene.get();
    auto* region = new XRegion;
    region->SetName("Harbor");
    scene->GetRegions().AddChild(region);
    auto* dock = new XArea;
    dock->SetName("Dock");
    region->AddChild(dock);
    Add<XPlacedObjectMesh>(dock->GetObjects(), "Crate", "crate");
    Add<XTerrainObject>(dock->GetTerrains(), "Ground", "ground");
    XSceneObject::ActivateObject(dock);
    EXPECT_EQ(CountActors(*scene->GetSceneGraph()), 2);
    scene.reset();   // never deactivated: its objects' bodies go before the scene graph
    // Put back straight away, since g_pScene still holds the address of the scene that was just
    // destroyed.
    g_pScene = saved;
}

TEST_F(PlacedMeshTest, RestartingTheAreaGivesPlacedMeshesBackTheirCollidables)
{
    XSceneWin32& scene = world.fixture.scene;
    auto* region = new XRegion;
    region->SetName("Harbor");
    scene.GetRegions().AddChild(region);
    auto* dock = new XArea;
    dock->SetName("Dock");
    region->AddChild(dock);
    auto* crate = Add<XPlacedObjectMesh>(dock->GetObjects(), "Crate", "crate");
    // Goes through the scene rather than activating the area directly, because the restart flag is
    // an argument of SetCurrentArea.
    ASSERT_TRUE(scene.SetCurrentArea(dock, 0));
    ASSERT_NE(crate->GetCollidable(), nullptr);
    crate->ReleaseCollidable();   // as a destroyed crate's goes
    // Setting the area that is already current succeeds but does not activate its objects afresh,
    // so the released collidable is not made again.
    ASSERT_TRUE(scene.SetCurrentArea(dock, 0));
    EXPECT_EQ(crate->GetCollidable(), nullptr);   // no restart: it stays without
    ASSERT_TRUE(scene.SetCurrentArea(dock, AREA_CHANGE_RESTART));
    EXPECT_NE(crate->GetCollidable(), nullptr);
    // Leaves the dock before the test ends, so the fixture's scene is not torn down with a current
    // area.
    scene.SetCurrentArea(nullptr, 0);
}

TEST_F(PlacedMeshTest, DroppingPutsAMeshOnTheGroundWithItsCollidableThere)
{
    // The exchange makes the fixture's scene current for the drop and keeps the old pointer for
    // the last line to restore.
    XSceneWin32* saved = std::exchange(g_pScene, &world.fixture.scene);
    Add<XTerrainObject>(area.GetTerrains(), "Ground", "ground");
    auto* crate = Add<XPlacedObjectMesh>(area.GetObjects(), "Crate", "crate");
    // Starts 12 units up and off the origin, so that a correct landing changes z while x stays at
    // 3.
    crate->SetTransform(TranslationMatrix(Vec3(3, 4, 12)), false);
    XSceneObject::ActivateObject(&area);
    crate->DropToGround();
    EXPECT_NEAR(crate->GetPosition().z, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(crate->GetPosition().x, 3.0f);
    EXPECT_FALSE(crate->GetTerrainLockState());   // the flag is put back
    ASSERT_NE(crate->GetCollidable(), nullptr);
    // The body stands where the crate landed, not where it was placed.
    EXPECT_NEAR(crate->GetCollidable()->GetPosition().z, crate->GetPosition().z, 1e-3f);
    area.Deactivate();
    g_pScene = saved;
}

// A crate of mass 8 set down on the ground presses with its weight, about 257; dropped 4 feet
// it lands with a push of about 15000. Its collision cue sounds once when the landing presses
// harder than its threshold, never for a touch below it.
TEST_F(PlacedMeshTest, ADynamicBodysCollisionCueSoundsOnlyWhenItPressesHarderThanItsThreshold)
{
    RecordingSceneSound sound;
    XSceneSound* savedSound = std::exchange(g_pSceneSound, &sound);
    Add<XTerrainObject>(area.GetTerrains(), "Ground", "ground");
    struct Case {
        float drop;
        const char* threshold;
        int cues;
    };
    // Set against the forces given above: at rest, about 257 stays below 1000 but exceeds 0; after
    // the drop, about 15000 exceeds 1000 but stays below 50000. Each threshold but 1000 is used
    // once, and 1000 on both sides.
    const Case cases[] = {{0.0f, "1000", 0}, {0.0f, "0", 1}, {4.0f, "1000", 1}, {4.0f, "50000", 0}};
    std::vector<XPlacedObjectMesh*> crates;
    // The crates stand at x = -12, -4, 4 and 12, far enough apart not to touch, so the force on
    // each comes from the ground alone.
    float x = -12.0f;
    for (const Case& c : cases) {
        auto* crate = Add<XPlacedObjectMesh>(area.GetObjects(), "Crate", "crate");
        ASSERT_TRUE(crate->SetTraitText("Physics.Dynamic", "true"));
        ASSERT_TRUE(crate->SetTraitText("Collidable.Shape", "Box"));
        ASSERT_TRUE(crate->SetTraitText("Physics.Dynamic Collision Sound.Cue Name", "thud"));
        ASSERT_TRUE(crate->SetTraitText("Physics.Dynamic Collision Sound.Force Threshold", c.threshold));
        // The box reaches a unit below the crate's origin.
        crate->SetTransform(TranslationMatrix(Vec3(x, 0, 1.0f + c.drop)), false);
        crates.push_back(crate);
        x += 8.0f;
    }
    XSceneObject::ActivateObject(&area);
    // A weight of 257 for a mass of 8 means gravity of about 32 feet per second squared, so a fall
    // of 4 feet takes about half a second. 60 steps are two seconds, which leaves time to land and
    // settle.
    world.Step(area.GetObjects(), 60);
    for (size_t i = 0; i < crates.size(); ++i) {
        SCOPED_TRACE(testing::Message() << cases[i].drop << " " << cases[i].threshold);
        ASSERT_EQ(crates[i]->GetCollidable()->GetBodyKind(), XCollidable::BODY_DYNAMIC);
        EXPECT_NEAR(crates[i]->GetPosition().z, 1.0f, 0.05f) << "it came to rest on the ground";
        const XSoundEmitter* emitter = crates[i]->GetSoundEmitter();
        // Matching the emitter keeps the crates' cues apart, as all of them play the same name. A
        // crate that has no emitter counts as zero cues, which is what the silent cases expect.
        const auto cues = std::count_if(sound.played.begin(), sound.played.end(), [&](const auto& played) {
            return emitter && played.emitter == emitter && played.cue == "thud" && played.bank == 3;
        });
        EXPECT_EQ(cues, cases[i].cues);
    }
    area.Deactivate();
    // The recorder is a local, so the global must stop pointing at it before the test returns.
    g_pSceneSound = savedSound;
}

// The walker's animations carry it along (root motion); the crate's do not. Spawned, the walker
// becomes moveable and terrain-locked, so its walk moves it over the ground with its body.
TEST_F(PlacedMeshTest, ASpawnedWalkerMovesByItsAnimationsOverTheGroundAndACrateStaysPut)
{
    XSceneWin32* saved = std::exchange(g_pScene, &world.fixture.scene);
    Add<XTerrainObject>(area.GetTerrains(), "Ground", "ground");
    XSceneObject::ActivateObject(&area);
    XObjectMgr& spawned = world.fixture.scene.GetWorldSpawnMgr();
    XPlacement placement;
    // Both objects get the same starting place, so the difference at the end is due to their
    // animations alone.
    placement.matrix = TranslationMatrix(Vec3(2, 3, 0));
    auto* walker = XCast<XPlacedObjectMesh>(spawned.SpawnObject("walker", placement, 0));
    auto* crate = XCast<XPlacedObjectMesh>(spawned.SpawnObject("crate", placement, 0));
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(walker->IsMoveable());
    EXPECT_TRUE(walker->GetTerrainLockState());
    EXPECT_TRUE(walker->IsTerrainLocked());
    EXPECT_FALSE(crate->IsMoveable());
    EXPECT_FALSE(crate->GetTerrainLockState());
    EXPECT_FALSE(crate->IsTerrainLocked());
    // The shape is set after the spawn, so the collidable has to be made again by hand. The walker
    // was made moveable on spawning and gets a kinematic body, while the crate keeps its static
    // one.
    ASSERT_TRUE(walker->SetTraitText("Collidable.Shape", "Capsule"));
    walker->CreateCollidable(0, false, nullptr);
    ASSERT_NE(walker->GetCollidable(), nullptr);
    EXPECT_EQ(walker->GetCollidable()->GetBodyKind(), XCollidable::BODY_KINEMATIC);
    ASSERT_EQ(crate->GetCollidable()->GetBodyKind(), XCollidable::BODY_STATIC);

    ASSERT_TRUE(walker->PlayAnimation("Walk"));
    world.Step(spawned, 30);
    // Measured from the spawn point and without z, so that a change of height on the ground cannot
    // pass for walking.
    const Vec3 moved = walker->GetPosition() - Vec3(2, 3, 0);
    EXPECT_GT(Vec3(moved.x, moved.y, 0).Length(), 0.5f) << "a second of walking";
    EXPECT_NEAR(walker->GetPosition().z, 0.0f, 1e-3f) << "on the ground";
    EXPECT_LT((walker->GetCollidable()->GetPosition() - walker->GetPosition()).Length(), 1.0f) << "its body came along";
    EXPECT_EQ(crate->GetPosition(), Vec3(2, 3, 0));
    // These belong to the scene's spawn manager, not to the area, so deactivating the area does
    // not remove them. They go while the scene they were spawned in is still current.
    spawned.DestroyChild(walker);
    spawned.DestroyChild(crate);
    area.Deactivate();
    g_pScene = saved;
}

TEST_F(PlacedMeshTest, HidingTurnsCollisionOffAndCollisionObjectsRebuildOnlyWhenForced)
{
    XContainer& objects = area.GetObjects();
    auto* crate = Add<XPlacedObjectMesh>(objects, "Crate", "crate");
    auto* post = Add<XCollisionObject>(objects, "Post");
    post->SetTraitText("Collision.Shape", "Sphere");
    XSceneObject::ActivateObject(&area);
    // Whether collision is on can be read only from the PhysX class, hence the cast. The same
    // pointer is used after hiding and showing, because an unforced change switches the body off
    // and on and does not replace it.
    auto* body = static_cast<XCollidablePhysX*>(crate->GetCollidable());
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsCollisionEnabled());
    crate->SetVisible(false, false);
    EXPECT_FALSE(body->IsCollisionEnabled());
    crate->SetVisible(true, false);
    EXPECT_TRUE(body->IsCollisionEnabled());

    const XCollidable* first = post->GetCollidable();
    ASSERT_NE(first, nullptr);
    // Kept as it is: the collision object answers true whatever the change.
    EXPECT_TRUE(post->SetVisible(true, false));
    EXPECT_TRUE(post->SetVisible(false, false));
    EXPECT_EQ(post->GetCollidable(), first);
    // Shown again first, so that the next call is a real change from visible to hidden, this time
    // forced.
    post->SetVisible(true, false);
    // With the second argument true, hiding releases the collidable and showing makes one. With
    // false, above, the collidable was the same object throughout.
    EXPECT_TRUE(post->SetVisible(false, true));
    EXPECT_EQ(post->GetCollidable(), nullptr);
    post->SetVisible(true, true);
    EXPECT_NE(post->GetCollidable(), nullptr);
    area.Deactivate();
    EXPECT_EQ(world.ActorCount(), 0);
}

// The walker with a crate on its left leg and a location on its head that starts detached.
XMeshObject* AddWalkerWithAttachments(PlacedMeshWorld& world)
{
    // The callback adds the attachments to the mesh, so objects that use the walker model
    // afterwards get them on activation. Tests call this before they activate the area.
    return world.AddMesh("Name = walker\nShape = Figure\nRadius = 0.35\nHeight = 1.8\nStride = 1.4\n",
                         [](XMeshObject& mesh) {
                             auto* crate = new XAttachmentMesh;
                             crate->SetAttachmentName("Satchel");
                             crate->SetTraitText("Attach.RtgName", "crate");
                             crate->SetTraitText("Attach.Node", "leg_l");
                             // Half a unit below the leg bone at a quarter of the size. The test
                             // that follows the bone uses the same offset of -0.5.
                             crate->SetTraitText("Attach.Placement", "(0 0 -0.5) (0 0 0) (0.25 0.25 0.25)");
                             mesh.AddAttachment(crate);
                             auto* mark = new XAttachmentLocation;
                             mark->SetAttachmentName("Crown");
                             mark->SetTraitText("Attach.Node", "head");
                             mark->SetTraitText("Attach.Visibility", "Invisible Detached");
                             mesh.AddAttachment(mark);
                             // Refused: an empty name names no mesh, and the mesh the one
                             // before found is not taken instead.
                             auto* unnamed = new XAttachmentMesh;
                             unnamed->SetAttachmentName("Nameless");
                             mesh.AddAttachment(unnamed);
                         });
}

TEST_F(PlacedMeshTest, AnAttachmentFollowsItsBoneOverFixedSteps)
{
    AddWalkerWithAttachments(world);
    auto* walker = Add<XPlacedObjectMesh>(area.GetObjects(), "Walker", "walker");
    walker->SetTraitText("Animation.Sequence.Start", "Walk");
    // Attachments take this from their owner when they are made, so it is set before the
    // activation; the satchel is checked for it below.
    walker->SetMoveable(true);
    XSceneObject::ActivateObject(&area);

    XPlacedObject* satchel = walker->FindAttachment("Satchel");
    ASSERT_NE(satchel, nullptr);
    EXPECT_TRUE(satchel->IsVisible());
    EXPECT_EQ(walker->FindAttachment("Nameless"), nullptr);
    // Asked for in lower case although it was named "Crown": the lookup ignores case.
    XPlacedObject* crown = walker->FindAttachment("crown");
    ASSERT_NE(crown, nullptr);
    EXPECT_FALSE(crown->IsVisible());
    // The satchel and the crown; the nameless attachment made no object.
    EXPECT_EQ(walker->GetAttachedObjects().GetCount(), 2);
    auto* satchelMesh = XCast<XPlacedObjectMesh>(satchel);
    ASSERT_NE(satchelMesh, nullptr);
    EXPECT_STREQ(satchelMesh->GetModelName(), "crate");
    EXPECT_FLOAT_EQ(satchel->GetPlacement().scale.x, 0.25f);
    EXPECT_TRUE(satchel->IsMoveable()) << "as its owner is";

    const XSkeleton* skeleton = walker->GetMeshObject()->GetSkeleton();
    const int leg = skeleton->FindBone("leg_l");
    ASSERT_GE(leg, 0);
    EXPECT_EQ(satchel->GetBoneIndex(), leg);
    Vec3 first;
    bool moved = false;
    for (int frame = 0; frame < 20; ++frame) {
        // One step at a time, with the bone read after the step. If the satchel were placed before
        // the skeleton was posed, it would trail by a frame and miss the tolerance while the leg
        // moves.
        world.Step(area.GetObjects(), 1);
        Mat4 bone;
        ASSERT_TRUE(skeleton->GetBoneWorldMatrix(leg, bone));
        // The satchel's offset in the bone's space, carried into the world by the bone's matrix.
        const Vec3 expected = Vec3TransformCoord(Vec3{0, 0, -0.5f}, bone);
        const Vec3 at = satchel->GetPosition();
        EXPECT_NEAR(at.x, expected.x, 1e-4f) << "frame " << frame;
        EXPECT_NEAR(at.y, expected.y, 1e-4f) << "frame " << frame;
        EXPECT_NEAR(at.z, expected.z, 1e-4f) << "frame " << frame;
        // The first place is the reference. A squared distance above 0.01 means more than a tenth
        // of a unit of travel, which a satchel hanging still would not reach.
        if (frame == 0)
            first = at;
        else
            moved |= DistanceSquared(first, at) > 0.01f;
    }
    EXPECT_TRUE(moved) << "the walk carries the satchel along";

    // Deactivation deletes what the attachments made.
    area.Deactivate();
    EXPECT_TRUE(walker->GetAttachedObjects().IsEmpty());
    EXPECT_EQ(world.ActorCount(), 0);
}

// Making the attachments again replaces the ones there: no second satchel, no second body.
TEST_F(PlacedMeshTest, AttachmentsMadeAgainReplaceTheOldOnes)
{
    AddWalkerWithAttachments(world);
    auto* walker = Add<XPlacedObjectMesh>(area.GetObjects(), "Walker", "walker");
    XSceneObject::ActivateObject(&area);
    ASSERT_EQ(walker->GetAttachedObjects().GetCount(), 2);
    // The objects made for attachments live in this sub-manager. Its child count catches an old
    // satchel that was detached but not destroyed, which the walker's own list would not show.
    const XObjectMgr* made = area.GetObjects().PeekSubMgr();
    ASSERT_NE(made, nullptr);
    const int objects = made->GetChildCount();
    const int actors = world.ActorCount();

    // Called on a walker that is already active and has its attachments. The links, the objects
    // and the physics actors must each keep their number.
    walker->CreateMeshAttachments();
    EXPECT_EQ(walker->GetAttachedObjects().GetCount(), 2);
    EXPECT_EQ(made->GetChildCount(), objects);
    EXPECT_EQ(world.ActorCount(), actors);
    EXPECT_NE(walker->FindAttachment("Satchel"), nullptr);
    EXPECT_NE(walker->FindAttachment("Crown"), nullptr);
    area.Deactivate();
}

TEST_F(PlacedMeshTest, LineOfSightStopsAtWhatStandsBetween)
{
    auto* left = Add<XPlacedObjectMesh>(area.GetObjects(), "Left", "crate");
    left->SetTraitText("Position.Placement", "(-6 0 0) (0 0 0) (1 1 1)");
    auto* right = Add<XPlacedObjectMesh>(area.GetObjects(), "Right", "crate");
    right->SetTraitText("Position.Placement", "(6 0 0) (0 0 0) (1 1 1)");
    auto* screen = Add<XCollisionObject>(area.GetObjects(), "Screen");
    screen->SetTraitText("Collision.Shape", "Box");
    // A thin screen across the middle of the line from x = -6 to x = 6, widened in the other two
    // directions.
    screen->SetTraitText("Position.Placement", "(0 0 0) (0 0 0) (0.5 4 4)");
    XSceneObject::ActivateObject(&area);
    ASSERT_NE(left->GetCollidable(), nullptr);
    // The two crates' own bodies never block the line between them.
    EXPECT_FALSE(left->CheckLineOfSight(right));
    // Forced, so the screen's collidable is released and not merely hidden, and nothing stands
    // between the crates any more.
    screen->SetVisible(false, true);
    EXPECT_TRUE(left->CheckLineOfSight(right));
    EXPECT_TRUE(right->CheckLineOfSight(left));
    EXPECT_FALSE(left->CheckLineOfSight(nullptr));
    area.Deactivate();
}

// A ray that strikes a placed mesh reports the sub-mesh it struck, whether the part is named,
// named after its material, or the mesh is one part: its destructibles are found by that name.
TEST_F(PlacedMeshTest, ARayHitReportsTheSubMeshItStruck)
{
    MeshSource shelf;
    std::string error;
    ASSERT_TRUE(ReadShapeSource("Name = shelf\nShape = Box\nSize = 2 2 2\nMaterial = wood\n"
                                "Part = Lid tin 0 0 2 2 2 0.5\n",
                                shelf, error))
        << error;
    // A copy with the same geometry but no part names, so that the names have to come from the
    // mesh and the material, as in "rack_wood".
    MeshSource unnamed = shelf;   // parts named after the mesh and their materials
    unnamed.name = "rack";
    unnamed.partNames.clear();
    world.AddMesh(shelf);
    world.AddMesh(unnamed);
    struct Case {
        const char* model;
        Vec3 from, to;   // relative to the object
        const char* subMesh;
    };
    // The vertical ray on the shelf crosses both parts, and the lid is expected because it is met
    // first. On the rack, height 1 meets the wooden box and height 2.25 the tin part above it.
    const Case cases[] = {
        {"shelf", Vec3(0, -5, 1), Vec3(0, 5, 1), "shelf"},
        {"shelf", Vec3(0, 0, 6), Vec3(0, 0, -1), "Lid"},
        {"rack", Vec3(0, -5, 1), Vec3(0, 5, 1), "rack_wood"},
        {"rack", Vec3(0.5f, -5, 2.25f), Vec3(0.5f, 5, 2.25f), "rack_tin"},
        {"crate", Vec3(-5, 0, 1), Vec3(5, 0, 1), "crate"},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        auto* object = Add<XPlacedObjectMesh>(area.GetObjects(), c.subMesh, c.model);
        // Objects stand 10 units apart and the rays reach at most 5 from their object's origin, so
        // a ray cannot strike a neighbour.
        const Vec3 at(x, 30, 0);
        x += 10.0f;
        object->SetPosition(at, false);
        // Activated one by one, so each ray is cast as soon as its object has a body; deactivating
        // the area at the end releases them all.
        XSceneObject::ActivateObject(object);
        ASSERT_NE(object->GetCollidable(), nullptr) << c.model;
        XRayHit hit;
        ASSERT_TRUE(world.Graph().RaycastSegmentClosest(at + c.from, at + c.to, XRayFilter{}, &hit)) << c.subMesh;
        // The hit has to lead back to the placed object as well as to the part, as the part's name
        // alone does not tell which object was struck.
        EXPECT_EQ(hit.m_object, object) << c.subMesh;
        ASSERT_NE(hit.m_mesh, nullptr) << c.subMesh;
        EXPECT_STREQ(hit.m_mesh->GetName(), c.subMesh);
    }
    area.Deactivate();
}

TEST_F(PlacedMeshTest, ALightAttachmentMakesTheLightItDescribes)
{
    auto* lamp = Add<XPlacedObjectMesh>(area.GetObjects(), "Lamp", "crate");
    // Used on its own, without being added to a mesh, so that CreateOn is tested directly on the
    // lamp.
    XAttachmentLight attachment;
    attachment.SetAttachmentName("Bulb");
    // Only the first entry names std::pair; the others take its type.
    for (auto [key, text] : {std::pair{"Parms.Type", "Spot"}, {"Parms.Range", "12"}, {"Parms.Range.Spot.Cone.Outer", "60"},
                             {"Parms.Diffuse", "1 0.5 0.25 1"}, {"Light.Shadow.Caster", "true"}, {"Light.Intensity", "2"},
                             {"Attach.Placement", "(0 0 2) (0 0 0) (1 1 1)"}})
        ASSERT_TRUE(attachment.SetTraitText(key, text)) << key;
    XSceneObject::ActivateObject(&area);
    auto* light = XCast<XLight>(attachment.CreateOn(*lamp));
    ASSERT_NE(light, nullptr);
    EXPECT_STREQ(light->GetName(), "Bulb");
    EXPECT_EQ(light->GetLightType(), D3DLIGHT_SPOT);
    EXPECT_FLOAT_EQ(light->GetDeviceLight().range, 12.0f);
    // The trait gives the outer cone in degrees and the device light holds radians: 60 degrees
    // become about 1.047.
    EXPECT_NEAR(light->GetDeviceLight().phi, 60.0f * 3.14159265f / 180.0f, 1e-5f);
    EXPECT_TRUE(light->CastsShadow());
    // The green stays at the 0.5 that was set, although the intensity is 2: the current colour is
    // not multiplied by it.
    EXPECT_FLOAT_EQ(light->GetCurrentColour().g, 0.5f);
    EXPECT_EQ(light->GetPosition(), (Vec3{0, 0, 2}));
    // The light is linked to the lamp under the attachment's name, and "bulb" finds "Bulb".
    EXPECT_EQ(lamp->FindAttachment("bulb"), light);
    area.Deactivate();
}

TEST_F(PlacedMeshTest, AFigureOutOfViewDoesNotAnimate)
{
    auto* walker = Add<XPlacedObjectMesh>(area.GetObjects(), "Walker", "walker");
    walker->SetTraitText("Animation.Sequence.Start", "Walk");
    XSceneObject::ActivateObject(&area);
    const XSkeleton* skeleton = walker->GetMeshObject()->GetSkeleton();
    const int leg = skeleton->FindBone("leg_l");
    auto legAt = [&] {
        Mat4 bone;
        EXPECT_TRUE(skeleton->GetBoneWorldMatrix(leg, bone));
        return bone;
    };
    world.Step(area.GetObjects(), 5);
    {
        // Everything the camera sees lies beyond x = 100.
        RenderSceneDouble scene;
        // The distance to this plane is x - 100. The walker near the origin lies about 100 units
        // on the outer side, far more than its own size can make up.
        scene.frustum.push_back(Plane(Vec3{1, 0, 0}, -100.0f));
        EXPECT_FALSE(walker->IsInView());
        const Mat4 before = legAt();
        world.Step(area.GetObjects(), 5);
        // Compared exactly, not with a tolerance: out of view the pose is not computed again, so
        // the row must be the same to the last bit.
        EXPECT_EQ(legAt().GetRow(1), before.GetRow(1));
    }
    // The render scene double went at the end of the block and its frustum with it, so the walker
    // counts as in view and the same five steps now have to change the pose.
    EXPECT_TRUE(walker->IsInView());
    const Mat4 before = legAt();
    world.Step(area.GetObjects(), 5);
    EXPECT_NE(legAt().GetRow(1), before.GetRow(1));
    area.Deactivate();
}

TEST_F(PlacedMeshTest, AttachedObjectsNeverKeepADestroyedParent)
{
    AddWalkerWithAttachments(world);
    // A manager of its own for the walker, so that its sub-manager can be checked apart from the
    // tag, which is a direct child of the area's objects.
    auto* holder = Add<XObjectMgr>(area.GetObjects(), "Holder");
    auto* walker = Add<XPlacedObjectMesh>(*holder, "Walker", "walker");
    // One attached by hand, outside the attachments' sub-manager.
    auto* tag = Add<XCollisionObject>(area.GetObjects(), "Tag");
    tag->SetTraitText("Collision.Shape", "Box");
    XSceneObject::ActivateObject(&area);
    tag->AttachTo(walker, nullptr);
    ASSERT_NE(walker->FindAttachment("Satchel"), nullptr);
    // The satchel, the crown and the tag.
    ASSERT_EQ(walker->GetAttachedObjects().GetCount(), 3);
    const int actorsWithWalker = world.ActorCount();

    // The walker goes while active: everything attached to it goes with it, the collidables
    // first.
    holder->DestroyChild(walker);
    EXPECT_EQ(holder->PeekSubMgr() ? holder->PeekSubMgr()->GetChildCount() : 0, 0);
    // Only the holder is left. The tag belonged to the area's objects and not to the holder, so
    // its removal shows that destruction follows the attachment and not just the ownership.
    EXPECT_EQ(area.GetObjects().GetChildCount(), 1);
    EXPECT_EQ(world.ActorCount(), 0);
    EXPECT_LT(0, actorsWithWalker);
    // Steps the remaining objects once more, which would touch any pointer to the destroyed walker
    // or tag that was left behind.
    world.Step(area.GetObjects(), 2);

    // A parent destroyed without deactivation leaves the attached object detached.
    auto* loose = new XPlacedObjectMesh;
    auto* stays = Add<XCollisionObject>(area.GetObjects(), "Stays");
    stays->AttachTo(loose, nullptr);
    ASSERT_EQ(stays->GetParent(), loose);
    delete loose;
    // The destructor has to clear this pointer itself; otherwise the step below would follow it
    // into freed memory.
    EXPECT_EQ(stays->GetParent(), nullptr);
    world.Step(area.GetObjects(), 1);
    area.Deactivate();
    EXPECT_EQ(world.ActorCount(), 0);
}

TEST_F(PlacedMeshTest, FadeOutsAreScheduledOnlyWithADelay)
{
    auto* crate = Add<XPlacedObjectMesh>(area.GetObjects(), "Crate", "crate");
    auto* stays = Add<XPlacedObjectMesh>(area.GetObjects(), "Stays", "crate");
    XSceneObject::ActivateObject(&area);
    crate->ScheduleFadeOut(true, 0.5f, nullptr);
    // Kept as it is: a delay of 0 never fades.
    stays->ScheduleFadeOut(true, 0.0f, nullptr);

    // Starts outside the range checked below, so the test fails if no frame ever saw the fade
    // running.
    float alphaMidway = -1;
    // 90 frames are three seconds, well past the delay of half a second. The loop stops as soon as
    // deletion is asked for, because the crate must not be touched after it has been deleted.
    for (int frame = 0; frame < 90 && !crate->IsDeletePending(); ++frame) {
        world.Step(area.GetObjects(), 1);
        // Keeps the alpha of the last frame in which the fade was still running, so it must lie
        // strictly between 0 and 1.
        if (crate->GetFadeState().IsRunning())
            alphaMidway = crate->GetFadeAlpha();
    }
    EXPECT_GT(alphaMidway, 0.0f);
    EXPECT_LT(alphaMidway, 1.0f);
    EXPECT_TRUE(crate->IsDeletePending() || !crate->IsVisible());
    EXPECT_TRUE(stays->IsVisible());
    EXPECT_FALSE(stays->GetFadeState().IsRunning());
    EXPECT_FLOAT_EQ(stays->GetFadeAlpha(), 1.0f);
    area.Deactivate();
}

// What the placed mesh's messages ask of the systems above the scene.
struct MessageHost : RecordingHost {
    // The left-motor flag and the speed, in the order of the calls; the object that asked is not
    // kept.
    std::vector<std::pair<bool, uint16_t>> rumbles;
    void SetRumble(XSceneObject*, bool leftMotor, uint16_t speed) override { rumbles.emplace_back(leftMotor, speed); }
};

TEST_F(PlacedMeshTest, MessagesPlaySoundsRumbleAndSwitchCollision)
{
    MessageHost host;
    // A local host, so the last line of the test has to put the fixture's host back before this
    // one is destroyed.
    world.fixture.scene.SetHost(&host);
    AddWalkerWithAttachments(world);
    auto* walker = Add<XPlacedObjectMesh>(area.GetObjects(), "Walker", "walker");
    auto* crate = Add<XPlacedObjectMesh>(area.GetObjects(), "Crate", "crate");
    XSceneObject::ActivateObject(&area);

    XString text("Walk");
    // The message carries a pointer to the string, not a copy. It is handled before the call
    // returns, so the same string can be rewritten for the next message.
    walker->SendEventNow(MESSAGE_PLAY_SEQUENCE, nullptr, &text);
    EXPECT_TRUE(walker->IsAnimating());
    text = "Splash";
    walker->SendEventNow(MESSAGE_SEQUENCE_PLAY_SOUND, nullptr, &text);
    EXPECT_TRUE(host.Called("PlayCue 3 Splash"));
    text = "onWave";
    walker->SendEventNow(MESSAGE_OBJ_CALL_SCRIPT, nullptr, &text);
    EXPECT_TRUE(host.Called("Handler Walker onWave"));
    text = "Blast";
    walker->SendEventNow(MESSAGE_IMPACT_EFFECT, nullptr, &text);
    EXPECT_TRUE(host.Called("ApplyImpactEffect Blast"));

    // Payloads past the motor's range are clamped before they become speeds.
    for (const char* payload : {"0.5", "3", "-2", "junk"}) {
        // The expected speeds follow from clamping to 0..1 and scaling by 65535: 0.5 gives
        // 32767.5, cut to 32767; 3 counts as 1 and gives 65535; -2 gives 0. Text that is not a
        // number gives 0 too.
        text = payload;
        walker->SendEventNow(MESSAGE_RUMBLE_LEFT, nullptr, &text);
    }
    text = "1";
    walker->SendEventNow(MESSAGE_RUMBLE_RIGHT, nullptr, &text);
    const std::vector<std::pair<bool, uint16_t>> expected = {
        {true, 32767}, {true, 65535}, {true, 0}, {true, 0}, {false, 65535}};
    EXPECT_EQ(host.rumbles, expected);

    // Hiding by message takes the collidable out; showing makes it again, collision on.
    ASSERT_NE(crate->GetCollidable(), nullptr);
    XString none;
    // Unlike SetVisible with false as its second argument, which keeps the body and switches it
    // off, this message makes the collidable go.
    crate->SendEventNow(MESSAGE_VISABILITY_OFF, nullptr, &none);
    EXPECT_FALSE(crate->IsVisible());
    EXPECT_EQ(crate->GetCollidable(), nullptr);
    crate->SendEventNow(MESSAGE_VISABILITY_ON, nullptr, &none);
    EXPECT_TRUE(crate->IsVisible());
    ASSERT_NE(crate->GetCollidable(), nullptr);
    EXPECT_TRUE(static_cast<XCollidablePhysX*>(crate->GetCollidable())->IsCollisionEnabled());

    // A popped state's message carries the state's number where text messages carry text: the
    // placed object's handlers never read it as a string (the sanitizers would stop here).
    const std::size_t calls = host.calls.size();
    crate->SendEventNow(MESSAGE_STATE_POPPED_TO, nullptr, reinterpret_cast<void*>(intptr_t{7}));
    walker->SendEventNow(MESSAGE_STATE_POPPED_TO, nullptr, reinterpret_cast<void*>(intptr_t{7}));
    // Neither object may have turned the number into a sound, script or effect call, so the log
    // has not grown.
    EXPECT_EQ(host.calls.size(), calls);
    area.Deactivate();
    world.fixture.scene.SetHost(&world.fixture.host);
}

TEST(FadeState, FadesRunOverGameTimeAndOnlyChangeWhatIsNotSoAlready)
{
    XEngineClocks clocks;
    // Fades read the global clock, so the test puts in its own and moves time by hand. The clock
    // is a local, so the saved pointer has to be restored at the end.
    XEngineClocks* saved = std::exchange(g_pEngineClocks, &clocks);
    XPlacedObject object;
    XFadeState fade(&object);
    fade.Start(true, 1.0f, false);   // already visible: nothing
    EXPECT_FALSE(fade.IsRunning());

    // Hidden first, because a fade-in on a visible object does nothing, as the check above shows.
    object.SetVisible(false, true);
    fade.Start(true, 2.0f, false);
    // The object is shown at the start of a fade-in, with alpha 0, not at its end. Over 2 seconds,
    // half a second then gives 0.5 / 2 = 0.25.
    EXPECT_TRUE(object.IsVisible());
    EXPECT_FLOAT_EQ(fade.GetAlpha(), 0.0f);
    clocks.m_fGameTime = 0.5f;
    EXPECT_TRUE(fade.Update());
    EXPECT_FLOAT_EQ(fade.GetAlpha(), 0.25f);
    clocks.m_fGameTime = 2.0f;
    EXPECT_TRUE(fade.Update());
    EXPECT_FLOAT_EQ(fade.GetAlpha(), 1.0f);
    EXPECT_FALSE(fade.IsRunning());

    // Starts at game time 2 and lasts 1 second, so at 2.25 the alpha is 1 - 0.25 = 0.75. The last
    // argument asks for the object to be deleted when the fade ends.
    fade.Start(false, 1.0f, true);
    clocks.m_fGameTime = 2.25f;
    EXPECT_TRUE(fade.Update());
    EXPECT_FLOAT_EQ(fade.GetAlpha(), 0.75f);
    clocks.m_fGameTime = 3.0f;
    EXPECT_FALSE(fade.Update()) << "a finished fade-out ends the owner's update";
    EXPECT_FALSE(object.IsVisible());
    EXPECT_TRUE(object.IsDeletePending());
    // Once the object is hidden the alpha goes back to 1, so an object shown again later would not
    // stay transparent.
    EXPECT_FLOAT_EQ(fade.GetAlpha(), 1.0f);
    g_pEngineClocks = saved;
}

TEST(PlacedMeshValues, TrackingLettersAndRumbleSpeedsStayInRange)
{
    EXPECT_EQ(XPlacedObjectMesh::TrackingLetterOf(0), 'A');
    EXPECT_EQ(XPlacedObjectMesh::TrackingLetterOf(10), 'K');
    EXPECT_EQ(XPlacedObjectMesh::TrackingLetterOf(21), 'A');
    // The letters do not simply count up from 'A': that would give 'U' for 20, but 'S' is
    // expected. Group 21 is back at 'A'.
    EXPECT_EQ(XPlacedObjectMesh::TrackingLetterOf(20), 'S');
    // Groups the letters do not reach give the letter of group 0.
    for (int group : {22, 23, 1000, -1})
        EXPECT_EQ(XPlacedObjectMesh::TrackingLetterOf(group), 'A') << group;
    // A new mesh that has been given no group has the letter of group 0.
    EXPECT_EQ(XPlacedObjectMesh().GetTrackingLetter(), 'A');

    // Clamping has to come before the conversion, since turning a float beyond the range of
    // uint16_t into one is undefined. NaN needs its own care, as every ordered comparison with it
    // is false; it gives 0.
    const std::pair<float, uint16_t> speeds[] = {
        {0.0f, 0}, {1.0f, 65535}, {0.5f, 32767}, {2.0f, 65535}, {70000.0f, 65535}, {-0.5f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 65535},
    };
    for (auto [payload, speed] : speeds)
        EXPECT_EQ(XPlacedObjectMesh::RumbleSpeedOf(payload), speed) << payload;
}

TEST_F(PlacedMeshTest, ALitMeshPicksTheLightsOfItsEnvironment)
{
    auto* environment = new XLightEnv;
    environment->SetName("Harbour");
    area.GetLights().AddChild(environment);
    // The environment is named on the container of objects and not on the walker, which inherits
    // it. The object in the loose manager has no such container above it and finds none.
    ASSERT_TRUE(area.GetObjects().SetTraitText("Lighting.Environment", "Harbour"));

    AddWalkerWithAttachments(world);
    auto* walker = Add<XPlacedObjectMesh>(area.GetObjects(), "Walker", "walker");
    auto* other = new XPlacedObjectMesh;
    other->SetName("Elsewhere");
    XObjectMgr loose;
    loose.AddChild(other);
    XSceneObject::ActivateObject(&area);
    ASSERT_EQ(walker->FindLightEnv(), environment);
    EXPECT_EQ(other->FindLightEnv(), nullptr);
    // What the effects read is the environment itself, as the render interface.
    EXPECT_EQ(walker->GetLightEnvironment(), environment);
    // An attached object is lit as its parent is.
    auto* satchel = XCast<XPlacedObjectLit>(walker->FindAttachment("Satchel"));
    ASSERT_NE(satchel, nullptr);
    EXPECT_EQ(satchel->FindLightEnv(), environment);
    EXPECT_FALSE(satchel->IsMoveable()) << "as its owner is not";

    // The scene lights an item by the environment its owner finds.
    auto light = [&](const char* name, int type, const Vec3& position) {
        // Each light gets a range of 10 and is handed to the environment, which keeps it; the
        // pointer returned is just for comparison.
        auto* made = new XLight;
        made->SetName(name);
        made->Setup(XPlacement(position), type);
        made->SetTraitText("Settings.Range", "10");
        environment->AddChild(made);
        return made;
    };
    // At x = 200 this lamp is far beyond its range of 10 from the walker at the origin, while the
    // next one is about 2.2 units away.
    XLight* farLamp = light("Far", D3DLIGHT_POINT, Vec3{200, 0, 1});
    XLight* nearLamp = light("Near", D3DLIGHT_POINT, Vec3{2, 0, 1});
    XLight* sun = light("Sun", D3DLIGHT_DIRECTIONAL, Vec3{});
    (void)farLamp;
    RenderSceneDouble scene;
    scene.environment = walker->GetLightEnvironment();
    XRenderItem item;
    item.owner = walker;
    TArray<const XRenderLight*> picked;
    XColorFloat ambient;
    // Up to three lights may be picked, so the far lamp is left out by its range and not for lack
    // of room.
    XEffect::CollectLights(item, ambient, picked, 3, walker->GetPosition(), 1.0f);
    // The far lamp is out of its range.
    ASSERT_EQ(picked.GetCount(), 2);
    // The sun comes first although it was added last: the result does not follow the order in the
    // environment.
    EXPECT_EQ(picked[0], sun);
    EXPECT_EQ(picked[1], nearLamp);

    // A script names another environment; a name the area lacks leaves none set, and the
    // container's lights the object again.
    auto* night = new XLightEnv;
    night->SetName("Night");
    area.GetLights().AddChild(night);
    // The name is looked up in the area without regard to case, and what it finds takes precedence
    // over the container's environment.
    walker->SetLightEnvironmentIn(&area, "night");
    EXPECT_EQ(walker->FindLightEnv(), night);
    walker->SetLightEnvironmentIn(&area, "Nowhere");
    EXPECT_EQ(walker->FindLightEnv(), environment);
    area.Deactivate();
    // This manager is not under the area, so deactivating the area does not reach it.
    loose.Deactivate();
}

}  // namespace
