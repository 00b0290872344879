// Placed objects: traits round trip, waypoint following on a three-point set in each mode,
// pauses, turning, attachments to points and bones, visibility, messages and the links left
// when objects go.
#include "scene/XPlacedObject.h"

#include "anim/XAnimControllerComplex.h"
#include "anim/XAnimId.h"
#include "anim/XAnimTypes.h"
#include "anim/XSkeleton.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "objects/TraitTestSupport.h"
#include "objects/XObjectMgr.h"
#include "objects/XSceneStates.h"
#include "objects/XObjectRegistry.h"
#include "physics/XCollidable.h"
#include "render/MeshStreamBytes.h"
#include "render/XDecalMgr.h"
#include "render/XTexture.h"
#include "render/XMeshObject.h"
#include "render/XRenderTypes.h"
#include "scene/XAttachmentPoint.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XPlacedObjectScriptOps.h"
#include "scene/XSceneTypes.h"
#include "scene/XSceneWin32.h"
#include "scene/XTargetObject.h"
#include "scene/XWaypointsSimple.h"
#include "support/NullGraphics.h"
#include "support/NullSceneHost.h"
#include "support/PhysicsTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// An area as far as placed objects look for their waypoint sets.
class AreaDouble : public XObjectMgr {
    // Derives straight from XObjectMgr but carries the type id XAreaBase, so a search by type
    // takes it for an area.
    QDV_DECLARE_TYPE(AreaDouble, TypeId::XAreaBase)
};

// Each answer comes from a public field, so a test can change the point after an object has been
// attached to it and see the change picked up on the next refresh.
class Point : public XAttachmentPoint {
public:
    const XPlacement& GetAttachPlacement() const override { return placement; }
    int GetBoneIndex() const override { return bone; }
    bool IgnoresSetVisible() const override { return ignoreSetVisible; }
    int GetVisibility() const override { return visibility; }
    bool ScalesWithParent() const override { return scaleWithParent; }

    XPlacement placement;
    // -1 stands for no bone; the attach calls below use the same value for the parent itself.
    int bone = -1;
    bool ignoreSetVisible = false;
    int visibility = VISIBILITY_VISIBLE;
    bool scaleWithParent = false;
};

// The scene's host as the HUD events reach it.
class HudEventHost : public NullSceneHost {
public:
    // Records the call and passes nothing on, so a test can check both the number of events and
    // their arguments.
    void PostHudEvent(int hudEvent, int argument) override { events.push_back({hudEvent, argument}); }
    std::vector<std::pair<int, int>> events;
};

// A pure translation with no rotation, so the positions expected in the attachment tests are plain
// sums of offsets.
Mat4 Translation(float x, float y, float z)
{
    Mat4 m;
    m.MakeTranslation(Vec3{x, y, z});
    return m;
}

bool PlayAnimationIdWithoutController(XPlacedObject& object)
{
    return object.PlayAnimationId(XAnimId(ANIM_CLASS(1), ANIM_SEQ(1)));
}

// Every test starts with an area holding a three-point route and a mover. The area takes over what
// is added to it, so tests delete only what they keep out of it.
class PlacedObjectTest : public testing::Test {
protected:
    // GoogleTest runs this once before the first test of the fixture, while SetUp runs again for
    // each test.
    static void SetUpTestSuite()
    {
        RegisterAnimTypes();
        RegisterRenderTypes();
        RegisterSceneTypes();
    }

    void SetUp() override
    {
        clocks.m_fGameTime = 1.0f;   // a timer started at 0 would not count as running
        // The numbers expected below rest on this step: a 2 s pause is 20 frames, and 4 units a
        // second are 0.4 units a frame.
        clocks.m_fFrameStep = 0.1f;
        g_pEngineClocks = &clocks;
        // A fixed seed makes the random walks choose the same way in each run, so a failure can be
        // repeated.
        SetNextRandomState(12345);
        set = new XWaypointsSimple;
        set->SetName("Route");
        TArray<XWaypointSimple>& points = set->GetWaypoints();
        points.SetSize(3);
        const Vec3 at[3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
        for (int i = 0; i < 3; ++i) {
            points[i].position.matrix.SetTranslation(at[i]);
            // Only waypoint 1 has a name and only waypoint 2 has a script, so a lookup by name or
            // a fired event can be traced to a single point.
            points[i].name = i == 1 ? "Corner" : "";
            points[i].script = i == 2 ? "OnFar" : "";
        }
        // Links run 1 to 2 and 2 to 0, while waypoint 0 has none. The Random tests depend on this;
        // the Sequential walk goes from 0 to 1 without a link.
        points[1].connections.Add(2);
        points[2].connections.Add(0);
        area.AddChild(set);
        mover = new XPlacedObject;
        mover->SetName("Mover");
        area.AddChild(mover);
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the global no longer points at the
        // clocks when they go. The area's objects are therefore destroyed with no global clock
        // set.
        g_pEngineClocks = nullptr;
    }

    // A new object of that name in the area.
    template <class T>
    T* Add(const char* name)
    {
        auto* object = new T;
        object->SetName(name);
        area.AddChild(object);
        return object;
    }

    // Frames until the object has arrived 'count' times; the waypoint of each arrival.
    std::vector<int> Arrivals(int count, int maxFrames = 2000)
    {
        // An arrival is counted when HasArrived turns from false to true, so standing at a
        // waypoint for many frames counts once, and being there already at the call does not
        // count. The frame limit returns a short list when a walk stops, instead of looping
        // forever.
        std::vector<int> visited;
        bool wasArrived = mover->HasArrived();
        for (int frame = 0; frame < maxFrames && static_cast<int>(visited.size()) < count; ++frame) {
            // The update runs before the clock moves on, so the first frame still sees the time at
            // which the caller set things up.
            mover->Update();
            clocks.m_fGameTime += clocks.m_fFrameStep;
            if (mover->HasArrived() && !wasArrived)
                visited.push_back(mover->GetCurrentWaypoint());
            wasArrived = mover->HasArrived();
        }
        return visited;
    }
    void Follow(const char* mode)
    {
        // A failed ASSERT here leaves only this helper, and the calling test goes on, so a failure
        // in Follow may be trailed by others that it caused.
        ASSERT_TRUE(mover->SetTraitText("Waypoint.Follow", mode));
        // The set is named "Route" and asked for as "route": the lookup has to ignore case.
        ASSERT_TRUE(mover->SetTraitText("Waypoint.Object.Waypoints", "route"));
        mover->Reset();
        // From (5, -5) waypoints 0 and 1 are both about 7.07 away and waypoint 2 about 15.8, all
        // well beyond the threshold of 1.
        mover->SetTransform(Translation(5, -5, 0), false);   // off the set: every leg is walked
        ASSERT_EQ(mover->GetWaypointSet(), set);
    }

    // Declared before the area: members are destroyed in reverse order, so the clocks outlive the
    // objects in the area.
    XEngineClocks clocks;
    AreaDouble area;
    XWaypointsSimple* set = nullptr;
    XPlacedObject* mover = nullptr;
};

// Saves, loads and saves again, then compares the bytes, so a change of order or a lost value on
// loading shows. A trait that Save left out would go unnoticed that way, which is why some values
// are also read from the copy.
TEST_F(PlacedObjectTest, TraitsRoundTripInFileOrder)
{
    XWaypointsSimple original;
    original.SetName("Set");
    // Only the first pair spells out its type; it fixes the element type for the braced ones after
    // it.
    for (auto [key, text] : {std::pair{"Waypoint.Follow", "Random"}, {"Waypoint.Velocity Units Sec", "4.5"},
                             {"Waypoint.Object.Path", "a path"}, {"Shadows.Shadow Receiver", "false"},
                             {"Visibility.Visible At Start", "false"}, {"Spline.Spline", "curve"}})
        ASSERT_TRUE(original.SetTraitText(key, text)) << key;
    original.GetWaypoints().SetSize(1);
    original.GetWaypoints()[0].name = "Only";
    original.GetWaypoints()[0].connections.Add(0);
    const std::string saved = Written([&](XFileBuffer& b) { original.Save(b); });

    XWaypointsSimple copy;
    EXPECT_EQ(ReadFrom(saved, [&](XFile& s) { XFileObjectTyped::LoadFromStream(copy, s); }), 0u);
    EXPECT_EQ(Written([&](XFileBuffer& b) { copy.Save(b); }), saved);
    EXPECT_EQ(copy.GetFollowType(), WAYPOINT_FOLLOW_TYPE(2));
    EXPECT_FALSE(copy.IsVisible());
    // A waypoint is found by name without regard to case, or by its index written as text. With a
    // single waypoint "0" is valid and "1" gives -1.
    EXPECT_EQ(copy.FindWaypoint("ONLY"), 0);
    EXPECT_EQ(copy.FindWaypoint("0"), 0);
    EXPECT_EQ(copy.FindWaypoint("1"), -1);
}

TEST_F(PlacedObjectTest, SequentialVisitsInOrderAndWraps)
{
    Follow("Sequential");
    EXPECT_EQ(Arrivals(5), (std::vector<int>{0, 1, 2, 0, 1}));
    // It walked there: the object stands within the distance threshold of waypoint 1.
    const Vec3 off = mover->GetPosition() - Vec3{10, 0, 0};
    // Arrival means being close enough, not standing on the point. The fifth arrival is waypoint
    // 1, so the offset is taken from (10, 0, 0), with height left out.
    EXPECT_LE(std::sqrt(off.x * off.x + off.y * off.y), 1.0f);
}

// Waypoint 0 has no links, and the chain 1 to 2 to 0 leads to it within three arrivals. Twelve
// arrivals therefore also require that the walk goes on from there.
TEST_F(PlacedObjectTest, RandomNeverRepeatsAndFollowsLinks)
{
    Follow("Random");
    const std::vector<int> visited = Arrivals(12);
    // Checked before the loop, because a walk that stopped early would give a short list whose few
    // pairs could all pass.
    ASSERT_EQ(visited.size(), 12u);
    for (size_t i = 1; i < visited.size(); ++i) {
        EXPECT_NE(visited[i], visited[i - 1]);
        if (visited[i - 1] == 1) {
            EXPECT_EQ(visited[i], 2);   // waypoint 1 links only to 2
        }
        if (visited[i - 1] == 2) {
            EXPECT_EQ(visited[i], 0);   // and 2 only to 0
        }
    }
}

TEST_F(PlacedObjectTest, RandomStopsAtAWaypointWithoutLinksOrWithABadOne)
{
    // 3 is the first index past a set of three points, and 0xFFFF is the largest a 16-bit link can
    // hold.
    for (uint16_t badLink : {uint16_t(0xFFFF), uint16_t(3)}) {
        // Both lists are emptied in each round; otherwise the second round would still hold the
        // bad link of the first. Waypoint 1 then covers the case of no link and waypoint 2 the
        // case of a bad one.
        set->GetWaypoints()[1].connections.RemoveAll();
        set->GetWaypoints()[2].connections.RemoveAll();
        set->GetWaypoints()[2].connections.Add(badLink);   // from data: past the set
        Follow("Random");
        // Choosing the target by hand keeps the random choice of a starting point out of the test.
        mover->SetTargetWaypoint(1);
        EXPECT_EQ(Arrivals(1), std::vector<int>{1});
        mover->Update();   // no link to follow: the walk stops
        EXPECT_EQ(mover->GetCurrentWaypoint(), -1);
        // Stopping clears the current waypoint but not the arrived state, so code that reads
        // HasArrived must be ready for a waypoint of -1.
        EXPECT_TRUE(mover->HasArrived());
        mover->SetTargetWaypoint(2);
        EXPECT_EQ(Arrivals(1), std::vector<int>{2});
        mover->Update();
        EXPECT_EQ(mover->GetCurrentWaypoint(), -1) << badLink;
    }
    // An index from data past the set ends the walk rather than reading past it.
    mover->SetTargetWaypoint(7);
    EXPECT_EQ(mover->GetCurrentWaypoint(), -1);
}

TEST_F(PlacedObjectTest, NoneStaysPut)
{
    Follow("None");
    // With no arrival to end it, the loop uses up its whole frame limit, so 100 frames are asked
    // for here instead of the default 2000.
    EXPECT_TRUE(Arrivals(1, 100).empty());
    EXPECT_EQ(mover->GetCurrentWaypoint(), -1);
}

TEST_F(PlacedObjectTest, PauseChanceOneWaitsAtEachWaypoint)
{
    // A chance of 1 makes the pause certain whatever the random state. Both traits are set before
    // Follow, so they are in place when it calls Reset.
    ASSERT_TRUE(mover->SetTraitText("Waypoint.Pause.Chance", "1"));
    ASSERT_TRUE(mover->SetTraitText("Waypoint.Pause.Length", "2"));
    Follow("Sequential");
    // The first leg waits 2 s before it starts: 20 frames of 0.1 s and more.
    int frames = 0;
    // The current waypoint stays -1 while the object waits, so the loop measures the pause in
    // frames. Its limit of 100 ends the test if the walk never starts.
    while (mover->GetCurrentWaypoint() == -1 && frames < 100) {
        mover->Update();
        clocks.m_fGameTime += clocks.m_fFrameStep;
        ++frames;
    }
    EXPECT_GE(frames, 20);
    // Two frames of slack, since the game time is a sum of rounded 0.1 steps and may reach the 2 s
    // a little late.
    EXPECT_LE(frames, 22);
}

TEST_F(PlacedObjectTest, ReachingAWaypointFiresItsEvent)
{
    Follow("Sequential");
    mover->SetTargetWaypoint(2);
    // The event is already pending when the target is chosen, not first on arrival; arriving then
    // empties it.
    EXPECT_STREQ(mover->GetPendingWaypointEvent(), "OnFar");
    Arrivals(1);
    EXPECT_STREQ(mover->GetPendingWaypointEvent(), "");   // handed to the script (none here)
}

TEST_F(PlacedObjectTest, TwoDimensionalThresholdIgnoresHeight)
{
    // The mover stands at the origin. In the plane the point is 0.5 away, within the threshold of
    // 1; with height counted it is about 10.01 away.
    EXPECT_TRUE(mover->IsNearPoint(Vec3{0.5f, 0, 10}));
    ASSERT_TRUE(mover->SetTraitText("Waypoint.2D Threshold", "false"));
    EXPECT_FALSE(mover->IsNearPoint(Vec3{0.5f, 0, 10}));
}

TEST_F(PlacedObjectTest, TurnsAtMostTheRateAndNotWhenFacing)
{
    // The object faces -Y. A point ahead does not turn it; one behind turns it by rate x dt.
    const Mat4 before = mover->GetWorldMatrix();
    mover->TurnTowardsPoint(Vec3{0, -20, 0}, 1.0f, true, 0.0f);
    // An exact comparison on purpose: when the object already faces the point, its matrix must
    // stay as it was, without even rounding changes.
    EXPECT_EQ(mover->GetWorldMatrix(), before);
    mover->TurnTowardsPoint(Vec3{0, 20, 0}, 1.0f, true, 0.0f);
    const float heading = mover->GetHeading();
    // The heading may come back just above 0 or just below a full turn, depending on the side
    // turned to. Taking the smaller angle accepts both: 6.1832 gives 0.1 as well.
    const float turned = std::fmin(heading, 6.2831853f - heading);
    // Half a turn is needed, but rate 1.0 over a step of 0.1 allows 0.1 radians in one call.
    EXPECT_NEAR(turned, 0.1f, 1e-4);
}

TEST_F(PlacedObjectTest, TriggeredWalkStartsAndEndsByMessage)
{
    ASSERT_TRUE(mover->SetTraitText("Waypoint.Follow Behavior", "Triggered"));
    Follow("Sequential");
    // The message is handled within the call, so the new state can be read on the next line
    // without an update.
    mover->SendEventNow(MESSAGE_WAYPOINTS_START, nullptr);
    EXPECT_EQ(mover->GetCurrentState(), STATE_WAYPOINTS);
    mover->SendEventNow(MESSAGE_WAYPOINTS_END, nullptr);
    EXPECT_EQ(mover->GetCurrentState(), STATE_IDLE);
}

TEST_F(PlacedObjectTest, SetTraitMessageTakesOnlyDeclaredTraits)
{
    // The payload is the trait's name, a comma and the value. This local hides the fixture's
    // waypoint set within the test, while Follow still uses the member.
    XString set("Waypoint.Velocity Units Sec,4");
    mover->SendEventNow(MESSAGE_OBJ_SET_TRAIT, nullptr, &set);
    // Taken after the accepted message, so the refused ones are compared with a state that already
    // holds the new speed.
    const std::string before = Written([&](XFileBuffer& b) { mover->Save(b); });
    // Two payloads name something that is no declared trait, one has no comma and one has an empty
    // name. Each must leave the saved bytes unchanged.
    for (const char* payload : {"No.Such.Trait,1", "no comma", ",5", "Name,Other"}) {
        XString text(payload);
        mover->SendEventNow(MESSAGE_OBJ_SET_TRAIT, nullptr, &text);
        EXPECT_EQ(Written([&](XFileBuffer& b) { mover->Save(b); }), before) << payload;
    }
    // 4 units a second: 0.4 a frame.
    Follow("Sequential");
    mover->SetTargetWaypoint(1);
    mover->Update();
    const Vec3 moved = mover->GetPosition() - Vec3{5, -5, 0};
    // The target is about 7.07 away, so the frame's step is not cut short by arriving. The result
    // also shows that the speed set by message outlasts the Reset in Follow.
    EXPECT_NEAR(std::sqrt(moved.x * moved.x + moved.y * moved.y), 0.4f, 1e-5);
}

TEST_F(PlacedObjectTest, HudEventMessageOnlyForDigits)
{
    // The event goes through the scene's host (the interface manager in the engine).
    HudEventHost host;
    XSceneWin32 scene;
    scene.SetHost(&host);
    XSceneWin32* saved = g_pScene;
    g_pScene = &scene;
    // Of the five, only "42" may get through: the others hold a letter, nothing at all, a sign, or
    // more than a 32-bit int can hold.
    for (const char* payload : {"12a", "", "-3", "42", "99999999999"}) {
        XString text(payload);
        mover->SendEventNow(MESSAGE_POST_HUD_EVENT, nullptr, &text);
    }
    // Restored before the assertions: a failed ASSERT returns at once and would leave the global
    // pointing at a scene on this stack frame.
    g_pScene = saved;
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0], std::make_pair(17, 42));
}

TEST_F(PlacedObjectTest, AttachmentsFollowTheParentAndItsBones)
{
    mesh_test::MeshStream stream;
    stream.model = mesh_test::FigureModel();
    XMeshObject definition;
    ReadFrom(stream.Body(), [&](XFile& s) { definition.Load(s); });
    auto* parent = new XPlacedObjectMesh;   // in no manager: destroyed by hand below
    parent->SetName("Parent");
    parent->InitSpawned(&definition, nullptr, false);
    ASSERT_TRUE(parent->HasSkeleton());

    // At a point: the point's offset, then the parent moves and the child follows.
    auto* hat = Add<XPlacedObject>("Hat");
    Point point;
    point.placement.matrix = Translation(0, 0, 2);
    point.placement.scale = Vec3{2, 2, 2};
    hat->AttachTo(parent, &point);
    EXPECT_EQ(hat->GetParent(), parent);
    EXPECT_FLOAT_EQ(hat->GetPlacement().scale.x, 2.0f);
    parent->SetTransform(Translation(5, 0, 0), false);
    // Moving the parent is followed by an explicit update of the child, which works out its place
    // anew: (5, 0, 0) plus the point's (0, 0, 2).
    hat->UpdateAttachedTransform();
    EXPECT_EQ(hat->GetPosition(), (Vec3{5, 0, 2}));
    // The second attach must neither list the child twice nor drop its point: the offset of 2 in
    // height is still expected further down.
    hat->AttachTo(parent, nullptr);   // already attached there: nothing changes
    EXPECT_EQ(parent->GetAttachedObjects().GetCount(), 1);

    // At a bone: keeps its place relative to the bone's world matrix.
    auto* lamp = Add<XPlacedObject>("Lamp");
    lamp->SetTransform(Translation(0, 1, 0), false);
    // The lamp's own matrix, (0, 1, 0), becomes its offset from the bone, so with the bone at (3,
    // 3, 3) it stands at (3, 4, 3).
    lamp->AttachToBone(parent, 1);
    XSkeleton* skeleton = parent->GetMeshObject()->GetSkeleton();
    ASSERT_TRUE(skeleton->SetBoneWorldMatrix(1, Translation(3, 3, 3)));
    parent->UpdateAttachments();
    EXPECT_EQ(lamp->GetPosition(), (Vec3{3, 4, 3}));
    // Computing the pose again replaces the bone matrix set by hand: with the root at (10, 0, 0)
    // the bone stands at (10, 0, 1), and the lamp's offset is added to that.
    skeleton->UpdateWorldPose(parent->GetMeshObject()->GetModelInstance(), Translation(10, 0, 0));
    lamp->UpdateAttachedTransform();
    EXPECT_EQ(lamp->GetPosition(), (Vec3{10, 1, 1}));   // the Head bone stands 1 above the root
    EXPECT_EQ(parent->FindAttachment("LAMP"), lamp);

    // A point that leaves its object behind keeps it where it was.
    point.visibility = XAttachmentPoint::VISIBILITY_INVISIBLE_DETACHED;
    parent->SetTransform(Translation(50, 0, 0), false);
    hat->RefreshAttachedTransform();
    EXPECT_EQ(hat->GetPosition(), (Vec3{5, 0, 2}));
    // Enabling puts the child back in its place within the call, with no separate update: the
    // parent's (50, 0, 0) plus the offset of 2 in height.
    parent->EnableAttachment("Hat", true, nullptr);
    EXPECT_EQ(hat->GetPosition(), (Vec3{50, 0, 2}));

    // In place: it stays where it stands in the world and follows from there, at the parent
    // (attached plainly, its world matrix would count as its offset: at 101 here) and at a bone.
    auto* spark = Add<XPlacedObject>("Spark");
    spark->SetTransform(Translation(51, 0, 0), false);
    // Bone -1 means the parent itself. The world place 51 against the parent's 50 is kept as an
    // offset of 1, so a parent at 60 puts the spark at 61.
    spark->AttachToBoneInPlace(parent, -1);
    spark->UpdateAttachedTransform();
    EXPECT_EQ(spark->GetPosition(), (Vec3{51, 0, 0}));
    parent->SetTransform(Translation(60, 0, 0), false);
    spark->UpdateAttachedTransform();
    EXPECT_EQ(spark->GetPosition(), (Vec3{61, 0, 0}));
    auto* glint = Add<XPlacedObject>("Glint");
    glint->SetTransform(Translation(12, 1, 1), false);
    // Bone 1 stands at (10, 0, 1), so the glint's offset is (2, 1, 0). Moving the bone to (20, 0,
    // 1) then gives (22, 1, 1).
    glint->AttachToBoneInPlace(parent, 1);
    glint->UpdateAttachedTransform();
    EXPECT_EQ(glint->GetPosition(), (Vec3{12, 1, 1}));
    ASSERT_TRUE(skeleton->SetBoneWorldMatrix(1, Translation(20, 0, 1)));
    glint->UpdateAttachedTransform();
    EXPECT_EQ(glint->GetPosition(), (Vec3{22, 1, 1}));

    // Going: the parent's end leaves no child pointing at it.
    delete parent;
    EXPECT_EQ(hat->GetParent(), nullptr);
    EXPECT_EQ(lamp->GetParent(), nullptr);
}

TEST_F(PlacedObjectTest, RemovingAttachedMeshesKeepsTheOthers)
{
    auto* mesh = Add<XPlacedObjectMesh>("Shield");
    auto* marker = Add<XPlacedObject>("Marker");
    mesh->AttachTo(mover, nullptr);
    marker->AttachTo(mover, nullptr);
    // Counted after both objects were added: the set, the mover, the shield and the marker make 4,
    // which must fall to 3 and then to 2.
    const int before = area.GetChildCount();
    mover->RemoveAttachedMeshes();
    EXPECT_EQ(area.GetChildCount(), before - 1);   // the mesh went, through its manager
    // Looked up by name because the object behind the mesh pointer has been destroyed by now.
    EXPECT_EQ(mover->FindAttachment("Shield"), nullptr);
    EXPECT_EQ(mover->FindAttachment("Marker"), marker);
    mover->RemoveAttachedObjects();
    EXPECT_EQ(area.GetChildCount(), before - 2);
    EXPECT_TRUE(mover->GetAttachedObjects().IsEmpty());
}

TEST_F(PlacedObjectTest, ASpawnedMeshTakesTheScenesTemplateOfItsNameWhenAskedAndAPlainController)
{
    mesh_test::MeshStream stream;
    stream.model = mesh_test::FigureModel();
    XMeshObject definition;
    ReadFrom(stream.Body(), [&](XFile& s) { definition.Load(s); });
    // The template below bears the same name, which is what ties it to objects spawned from this
    // mesh.
    definition.SetName("Crate");
    XSceneWin32 scene;
    NullSceneHost host;
    scene.SetHost(&host);
    XSceneWin32* const saved = std::exchange(g_pScene, &scene);
    auto* templ = new XPlacedObjectMesh;
    templ->SetName("Crate");
    ASSERT_TRUE(templ->SetTraitText("Physics.Friction.Restitution", "0.75"));
    scene.GetTemplates().AddChild(templ);
    // The same spawn with and without the template: restitution stays 0 unless the template is
    // asked for, and then becomes its 0.75.
    for (bool apply : {false, true}) {
        XPlacedObjectMesh crate;
        crate.InitSpawned(&definition, nullptr, apply);
        EXPECT_FLOAT_EQ(crate.GetMaterial().restitution, apply ? 0.75f : 0.0f) << apply;
        EXPECT_STREQ(crate.GetModelName(), "Crate");
        ASSERT_NE(crate.GetAnimController(), nullptr);
        EXPECT_EQ(dynamic_cast<const XAnimControllerComplex*>(crate.GetAnimController()), nullptr)
            << "only target objects blend";
    }
    XTargetObject target;
    target.InitSpawned(&definition, nullptr, false);
    EXPECT_NE(dynamic_cast<const XAnimControllerComplex*>(target.GetAnimController()), nullptr);
    g_pScene = saved;
}

TEST_F(PlacedObjectTest, AnimationsAreFoundInTheMeshsSequences)
{
    mesh_test::MeshStream stream;
    stream.model = mesh_test::FigureModel();
    stream.sequences = {{"Walk", 1, 2, 0}};
    XMeshObject definition;
    ReadFrom(stream.Body(), [&](XFile& s) { definition.Load(s); });
    XPlacedObjectMesh figure;
    EXPECT_EQ(figure.FindAnimationByName("Walk"), nullptr);   // no mesh yet
    figure.InitSpawned(&definition, nullptr, false);
    // Asserted first, because the comparison on the next line would also hold if both lookups
    // returned null.
    ASSERT_NE(figure.FindAnimationByName("walk"), nullptr);
    EXPECT_EQ(figure.FindAnimation(XAnimId(ANIM_CLASS(1), ANIM_SEQ(2))), figure.FindAnimationByName("Walk"));
    EXPECT_EQ(figure.FindAnimationByName("Run"), nullptr);
    EXPECT_TRUE(figure.PlayAnimation("Walk"));
    EXPECT_TRUE(figure.IsAnimating());
    figure.StopAllAnimations();
    EXPECT_FALSE(figure.IsAnimating());
}

TEST_F(PlacedObjectTest, VisibilitySpreadsUnlessThePointIgnoresIt)
{
    auto* child = Add<XPlacedObject>("Child");
    auto* stubborn = Add<XPlacedObject>("Stubborn");
    Point ignoring;
    ignoring.ignoreSetVisible = true;
    child->AttachTo(mover, nullptr);
    stubborn->AttachTo(mover, &ignoring);

    // The result tells whether anything changed, so the same call repeated below returns false.
    EXPECT_TRUE(mover->SetVisible(false));
    EXPECT_FALSE(mover->IsVisible());
    EXPECT_FALSE(child->IsVisible());
    EXPECT_TRUE(stubborn->IsVisible());
    EXPECT_FALSE(mover->SetVisible(false));   // already so
    // Shown again first, so that the forced call is a real change and not one that is already so.
    mover->SetVisible(true);
    mover->SetVisible(false, true);            // forced
    EXPECT_FALSE(stubborn->IsVisible());

    // A child that goes leaves its parent's list.
    area.DestroyChild(child);
    // Only the stubborn one is left; the destroyed child has taken itself off the parent's list.
    EXPECT_EQ(mover->GetAttachedObjects().GetCount(), 1);
    EXPECT_EQ(mover->FindAttachedObject("Child"), nullptr);
}

TEST_F(PlacedObjectTest, ScriptOperations)
{
    Follow("Sequential");
    placed_script::SetPositionToFirstWaypoint(mover);
    EXPECT_EQ(mover->GetCurrentWaypoint(), 0);
    placed_script::MoveToWaypoint(mover, "corner");
    EXPECT_EQ(mover->GetCurrentWaypoint(), 1);
    // An unknown name does not keep the old target: the current waypoint becomes -1.
    placed_script::MoveToWaypoint(mover, "nowhere");
    EXPECT_EQ(mover->GetCurrentWaypoint(), -1);
    float distance = 0;
    set->SetTransform(Translation(3, 4, 0), false);
    EXPECT_TRUE(placed_script::GetDistance(mover, set, distance));
    // The mover was put on waypoint 0 at the origin, so the set at (3, 4, 0) is 5 away.
    EXPECT_FLOAT_EQ(distance, 5.0f);
    EXPECT_FALSE(placed_script::GetDistance(mover, nullptr, distance));
    placed_script::ClearWaypoints(mover);
    EXPECT_EQ(mover->GetWaypointSet(), nullptr);
    // Clearing the set leaves the motion mode alone, so the object can be in waypoint mode with no
    // set to follow.
    EXPECT_EQ(mover->GetMotionMode(), XPlacedObject::MOTION_WAYPOINTS);
    EXPECT_FALSE(mover->HasArrived());
    placed_script::SetWaypoints(mover, "Route");
    EXPECT_EQ(mover->GetWaypointSet(), set);
    placed_script::ForceIdle(mover);
    EXPECT_EQ(mover->GetCurrentState(), STATE_IDLE);
    placed_script::PlayAnimation(nullptr, "x");   // no object: nothing
}

}  // namespace

// The physics side moves a placed object through its transform and names it in what it finds.
TEST_F(PlacedObjectTest, ProbingPutsItOnTheGroundThroughItsTransform)
{
    PhysicsTestWorld world;
    // The box is centred at height -1 and reaches 1 up from there, so its top lies at height 0,
    // where the probed object must end up.
    XCollidablePhysX* ground = world.Add(XCollidable::SHAPE_BOX, Vec3(0, 0, -1), Vec3(20, 20, 1));
    mover->SetTransform(Translation(3, 4, 12), false);
    XRayHit hit;
    ASSERT_TRUE(world.Graph().ProbeObject(mover, &hit));
    EXPECT_EQ(hit.m_object, ground->GetOwnerObject());
    EXPECT_NEAR(mover->GetPosition().z, 0.0f, 1e-4);
    // Compared exactly, since the probe may change the height only.
    EXPECT_EQ(mover->GetPosition().x, 3.0f);
    EXPECT_EQ(mover->GetPlacedObject(), mover);
    EXPECT_FALSE(mover->IsPlacedMesh());
    EXPECT_TRUE(Add<XPlacedObjectMesh>("Crate")->IsPlacedMesh());
}

TEST(PlacedObjectDecals, ADestroyedObjectTakesItsDecalsAndOnlyItsOwn)
{
    XObjectRegistry::Scope registry;
    NullGraphics graphics;
    XDecalMgr decals;
    XDecalMgr* saved = std::exchange(g_pDecalMgr, &decals);
    XTexture scorch;
    XPlacedObject kept;
    auto* gone = new XPlacedObject;
    // The first flag selects the list that GetDecal reads with its own flag. The doomed object
    // gets slot 0 in both lists, and the kept one slot 1 in the list for false.
    decals.AddDecal(Vec3(), Vec3(0, 0, 1), &scorch, false, 1.0f, false, gone, nullptr, -1);
    decals.AddDecal(Vec3(), Vec3(0, 0, 1), &scorch, true, 1.0f, false, gone, nullptr, -1);
    decals.AddDecal(Vec3(), Vec3(0, 0, 1), &scorch, false, 1.0f, false, &kept, nullptr, -1);
    delete gone;
    EXPECT_FALSE(decals.GetDecal(false, 0).active);
    EXPECT_FALSE(decals.GetDecal(true, 0).active);
    EXPECT_TRUE(decals.GetDecal(false, 1).active);
    // Put back before the locals are destroyed, so the kept object goes without the global
    // pointing at this manager.
    g_pDecalMgr = saved;
}

// A placed object that counts its facing turns, with a collidable that remembers its moves.
class FacingObject : public XPlacedObject {
public:
    int facings = 0;
    // Replaces the turning with a count, so the test sees how often Update calls it, not where the
    // object faces.
    void UpdateFacing() override { ++facings; }
};

class MovedCollidable : public XCollidable {
public:
    MovedCollidable() : XCollidable(nullptr) {}
    Vec3 GetPosition() const override { return at; }
    void SetPosition(const Vec3& point) override { at = point; }
    Vec3 at{1, 2, 3};
};

class CollidingObject : public XPlacedObject {
public:
    XCollidable* GetCollidable() const override { return collidable; }
    // Not owned; null until a test sets it, which covers an object without a collidable.
    XCollidable* collidable = nullptr;
};

TEST_F(PlacedObjectTest, EachUpdateTurnsTheObjectAndCollidablesMoveByTheirOffset)
{
    auto* facing = Add<FacingObject>("Facing");
    facing->Update();
    facing->Update();
    EXPECT_EQ(facing->facings, 2);
    EXPECT_FALSE(PlayAnimationIdWithoutController(*facing));

    CollidingObject plain;
    plain.MoveCollidableBy(Vec3(5, 0, 0));   // nothing to move, nothing breaks
    MovedCollidable body;
    plain.collidable = &body;
    plain.MoveCollidableBy(Vec3(5, 0, -1));
    // The move is relative: the old place is read and the offset added, (1, 2, 3) + (5, 0, -1).
    EXPECT_EQ(body.at, Vec3(6, 2, 2));
    Vec3 point;
    // Having a collidable is not enough for a hit here: the plain placed object answers false.
    EXPECT_FALSE(plain.TestCollision(Vec3(), Vec3(0, 0, -10), point));
}

// The velocity is the last frame's move over the frame's step, from the first update on and
// wherever the object stands (the origin included); a move under 0.01 on every axis counts as
// none, and after a jump the next update measures from the new place.
TEST_F(PlacedObjectTest, TheVelocityIsTheLastFramesMoveOverTheStep)
{
    for (const Vec3& start : {Vec3{0, 0, 0}, Vec3{3, -20, 0}}) {
        SCOPED_TRACE(testing::Message() << "from " << start.x << " " << start.y);
        // Clears what the previous start left behind, so the second round also begins with nothing
        // to measure from.
        mover->Reset();
        mover->SetTransform(Translation(start.x, start.y, start.z), false);
        mover->Update();
        EXPECT_EQ(mover->GetVelocity(), Vec3{}) << "nothing to measure from yet";
        mover->SetPosition(start + Vec3{0, 0.5f, 0}, false);
        mover->Update();
        // 0.5 units over a step of 0.1 s. The game time does not advance in this test, so the
        // speed must come from the frame step and not from a difference of times.
        EXPECT_NEAR(mover->GetVelocity().y, 5.0f, 1e-4f);
        EXPECT_EQ(mover->GetVelocity().x, 0.0f);
        mover->Update();
        EXPECT_EQ(mover->GetVelocity(), Vec3{}) << "standing";
        // Half the limit on each axis. Measured, it would give 0.05 units a second instead of
        // none.
        mover->SetPosition(mover->GetPosition() + Vec3{0.005f, 0.005f, 0}, false);
        mover->Update();
        EXPECT_EQ(mover->GetVelocity(), Vec3{});
        mover->SetPosition(start + Vec3{0, 40, 0}, false);
        // Without this the next update would take the jump for a move of almost 40 units in one
        // frame, a speed of about 395.
        mover->ClearVelocity();
        mover->Update();
        EXPECT_EQ(mover->GetVelocity(), Vec3{}) << "a jump is no move";
        mover->SetPosition(start + Vec3{-1, 40, 0}, false);
        mover->Update();
        // One unit back along x from the new place gives -1 / 0.1, which shows that measuring went
        // on after the jump.
        EXPECT_NEAR(mover->GetVelocity().x, -10.0f, 1e-4f);
    }
}
