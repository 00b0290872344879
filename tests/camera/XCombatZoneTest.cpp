// Combat zones: their links, enter and leave sequences over overlapping zones with the AI
// manager's current zone and the broadcasts, flips, clamping, statics and the team's alert.

#include "CameraTestFixture.h"
#include "camera/XCombatAI.h"
#include "camera/XCombatTeam.h"
#include "camera/XCombatZone.h"
#include "camera/XWaypoints.h"
#include "objects/XObjectMgr.h"
#include "physics/XCollidable.h"
#include "scene/XPlacedObjectMesh.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Walks a test player through combat zones and checks what the zones tell the AI manager, their
// team and the world. WalkTo makes the player's present place the start of a step, moves it and
// lets each zone test that step; a zone may then change the AI's current zone, call its team and
// broadcast. The team and AI doubles record calls, and the listener's event queue keeps the
// broadcasts. The player and monster doubles carry the type ids of the engine's classes, because
// objects are told apart by type. Further tests cover links, flips, clamping, statics and the
// team's alert.
class XTestPlayer : public XPlacedObjectMesh {
    QDV_DECLARE_TYPE(XTestPlayer, TypeId::XPlayerUser)
};

// The type id makes the team treat it as a monster. The class derives from the mesh object so that
// it can read the inherited event queue.
class XTestMonster : public XPlacedObjectMesh {
    QDV_DECLARE_TYPE(XTestMonster, TypeId::XMonster)

public:
    // The due game times of the queued events of that message.
    std::vector<float> DueTimes(int32_t message) const
    {
        std::vector<float> due;
        for (const XQueuedSceneEvent* queued : m_delayedEvents) {
            if (queued->event.message == message)
                due.push_back(queued->event.delay);
        }
        return due;
    }
};

// An area as far as the zones look their objects up.
class AreaDouble : public XObjectMgr {
    // Zones find their waypoints, cameras and crates by name among the children of this object, so
    // a test adds those before it resolves the links or statics.
    QDV_DECLARE_TYPE(AreaDouble, TypeId::XAreaBase)
};

// Receives broadcasts and says which messages it was sent, in the order they were queued.
class Listener : public XPlacedObjectMesh {
public:
    std::vector<int32_t> Messages() const
    {
        // Sorting the pairs by serial number restores the order of sending, whatever order the
        // queue itself keeps.
        std::vector<std::pair<int32_t, int32_t>> bySerial;
        for (const XQueuedSceneEvent* queued : m_delayedEvents)
            bySerial.push_back({queued->event.serial, queued->event.message});
        std::sort(bySerial.begin(), bySerial.end());
        std::vector<int32_t> messages;
        for (auto [serial, message] : bySerial)
            messages.push_back(message);
        return messages;
    }
};

// Stands in for the AI manager: it keeps the zone last set, where null means that the player is in
// no current zone.
struct TestAI : XCombatAI {
    XCombatZone* GetCurrentCombatZone() const override { return current; }
    void SetCurrentCombatZone(XCombatZone* zone) override
    {
        current = zone;
        ++changes;
    }
    XCombatZone* current = nullptr;
    int changes = 0;
};

struct TestTeam : XCombatTeam {
    bool HasTimerRecord() const override { return timerRecord; }
    int GetMemberCount() const override { return static_cast<int>(members.size()); }
    XSceneObject* GetMember(int index) const override { return members[index]; }
    void PlaceMonstersOnNavGroup() override { ++placed; }
    void RenewFallbackAimPoints() override { ++renewed; }
    // While this is false, the tests expect no monsters placed, no aim points renewed and no alert
    // sent.
    bool timerRecord = true;
    // Not owned; the alert test fills it with objects from its own stack.
    std::vector<XSceneObject*> members;
    int placed = 0;
    int renewed = 0;
};

class CombatZones : public CameraTest {
protected:
    CombatZones()
    {
        // The zones reach the AI manager through this global, so the double is swapped in and the
        // old pointer kept for the destructor.
        m_savedAI = std::exchange(g_pCombatAI, &ai);
        world.SetHasBehavior(true);
        world.SetVisible(true);
        listener = new Listener;
        listener->SetHasBehavior(true);
        world.AddChild(listener);
        // From here on the host hands out this world, and a zone's broadcasts reach the listener
        // among its children.
        m_host.world = &world;
    }
    ~CombatZones() override
    {
        // The destructor's body runs before the members are destroyed, so neither the host nor the
        // global is left pointing at a dead world or AI.
        m_host.world = nullptr;
        g_pCombatAI = m_savedAI;
    }

    // A zone in the area: centre, yaw in degrees, half extents.
    XCombatZone* AddZone(const char* name, const Vec3& centre, float yawDegrees, const Vec3& halfExtents)
    {
        auto* zone = new XCombatZone;
        zone->SetName(name);
        // The scale holds the half extents, so in the zone's own coordinates the box runs from -1
        // to 1 on each axis, whatever its size.
        XPlacement placement(centre);
        placement.rotation = Vec3(0, yawDegrees * kPi / 180.0f, 0);
        placement.scale = halfExtents;
        // The rotation and scale were written straight into the fields, so the matrix has to be
        // rebuilt before the placement is handed on.
        placement.UpdateMatrix();
        // The qualified name calls XPlacedObject's version even where a derived class overrides
        // it.
        zone->XPlacedObject::ResetToPlacement(placement);
        area.AddChild(zone);
        return zone;
    }
    // The player walks from its place to 'to'; every zone tests the step.
    void WalkTo(const Vec3& to, const std::vector<XCombatZone*>& zones)
    {
        // TestObject gets nothing but the player, so both ends of the step must come from it.
        // Without this the step would not start at the place reached last.
        player.SettlePosition(player.GetPosition());
        player.SetPosition(to, false);
        for (XCombatZone* zone : zones)
            zone->TestObject(player);
    }

    TestAI ai;
    XObjectMgr world;
    Listener* listener = nullptr;   // owned by the world
    AreaDouble area;
    XTestPlayer player;

private:
    XCombatAI* m_savedAI = nullptr;
};

} // namespace

TEST_F(CombatZones, LinksAreResolvedByNameInTheArea)
{
    auto* grid = new XWaypoints;
    grid->SetName("Yard Grid");
    area.AddChild(grid);
    auto* nav = new XWaypoints;
    nav->SetName("Yard Nav");
    area.AddChild(nav);
    auto* camera = new XCameraFixed;
    camera->SetName("Yard Cam");
    area.AddChild(camera);
    XCombatZone* zone = AddZone("Yard", Vec3(), 0, Vec3(10, 10, 5));
    ASSERT_TRUE(zone->SetTraitText("Combat Zone.Waypoints.Grid", "Yard Grid"));
    ASSERT_TRUE(zone->SetTraitText("Combat Zone.Waypoints.Nav Group", "Yard Nav"));
    ASSERT_TRUE(zone->SetTraitText("Combat Zone.Camera", "Yard Cam"));
    // Checked before the links are resolved, so that the 0 below is known to come from
    // ResolveLinks.
    ASSERT_EQ(grid->GetPassableRadius(), 1.0f);
    zone->ResolveLinks();
    EXPECT_EQ(zone->GetGrid(), grid);
    EXPECT_EQ(zone->GetNavGroup(), nav);
    EXPECT_EQ(zone->GetCamera(), camera);
    EXPECT_EQ(grid->GetPassableRadius(), 0.0f);
    EXPECT_EQ(nav->GetColor().value, XCombatZone::kNavGroupColor);
    EXPECT_EQ(grid->GetColor().value, 0x80000000u);
    // Names that find nothing, or find no waypoint graph, leave their links null.
    XCombatZone* other = AddZone("Dock", Vec3(), 0, Vec3(1, 1, 1));
    // An object of this name exists but is a camera, so it is refused as a grid; the nav group's
    // name below finds no object at all.
    ASSERT_TRUE(other->SetTraitText("Combat Zone.Waypoints.Grid", "Yard Cam"));
    ASSERT_TRUE(other->SetTraitText("Combat Zone.Waypoints.Nav Group", "Nowhere"));
    other->ResolveLinks();
    EXPECT_EQ(other->GetGrid(), nullptr);
    EXPECT_EQ(other->GetNavGroup(), nullptr);
    // This zone was never given a camera name, which also leaves the link null.
    EXPECT_EQ(other->GetCamera(), nullptr);
}

TEST_F(CombatZones, EnteringAndLeavingOverlappingZones)
{
    // A and B overlap between x = 5 and x = 10; only A has a team.
    XCombatZone* a = AddZone("A", Vec3(0, 0, 0), 0, Vec3(10, 10, 5));
    XCombatZone* b = AddZone("B", Vec3(15, 0, 0), 0, Vec3(10, 10, 5));
    TestTeam team;
    a->SetTeam(&team);
    // Starts outside both zones, so that the first step counts as entering A.
    player.SetPosition(Vec3(-20, 0, 0), false);
    struct Step {
        Vec3 to;
        XCombatZone* current;
        std::vector<int32_t> messages;   // broadcast so far
    };
    const int32_t in = MESSAGE_COMBAT_ZONE_ENTERED, out = MESSAGE_COMBAT_ZONE_EXITED;
    // Each step starts where the one before ended, and the message lists grow from step to step.
    // Leaving A clears the current zone even though B had replaced it and still holds the player.
    // The last step runs from x = 40 to x = 3: both ends lie outside B, which covers 5 to 25, so B
    // is not entered and A stays current.
    const Step steps[] = {
        {{0, 0, 0}, a, {in}},                  // into A
        {{7, 0, 0}, b, {in}},                  // into B as well: B is current; B has no team
        {{20, 0, 0}, nullptr, {in, out}},      // out of A: none is current, though in B
        {{40, 0, 0}, nullptr, {in, out}},      // out of B
        {{3, 0, 0}, a, {in, out, in}},         // straight into A through B
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        WalkTo(steps[i].to, {a, b});
        EXPECT_EQ(ai.current, steps[i].current) << "step " << i;
        EXPECT_EQ(listener->Messages(), steps[i].messages) << "step " << i;
    }
    EXPECT_TRUE(a->IsActive());
    EXPECT_TRUE(b->IsActive());   // stays set after leaving
    // Two of the steps entered A; entering B placed nothing, since B has no team.
    EXPECT_EQ(team.placed, 2);
    // A team without its timer record has no monsters placed, but the zone still broadcasts.
    team.timerRecord = false;
    // Leaves A, and the next line enters it again: one message each, which takes the three of the
    // steps to five.
    WalkTo(Vec3(-20, 0, 0), {a, b});
    WalkTo(Vec3(0, 0, 0), {a, b});
    EXPECT_EQ(team.placed, 2);
    EXPECT_EQ(listener->Messages().size(), 5u);
    // Without an AI manager the zones keep no current zone and nothing breaks.
    g_pCombatAI = nullptr;
    // Leaves A once more, with a null AI manager; the exit is still broadcast.
    WalkTo(Vec3(-20, 0, 0), {a, b});
    EXPECT_EQ(listener->Messages().back(), out);
}

TEST_F(CombatZones, AFlipTurnsTheZoneNamedExactly)
{
    XCombatZone* zone = AddZone("North Yard", Vec3(5, 6, 7), 30, Vec3(4, 2, 3));
    TestTeam team;
    zone->SetTeam(&team);
    const Mat4 before = zone->GetWorldMatrix();
    auto flip = [&](const char* name) {
        XString text(name);
        // The event holds a pointer to the local string, so it must be handled before the lambda
        // returns, as it is here.
        XSceneEvent event(MESSAGE_FLIP_COMBAT_ZONE, nullptr, &text);
        return zone->HandleEvent(event);
    };
    // The name differs in case alone. The zone still reports the event as handled, so the result
    // does not tell whether it turned.
    EXPECT_TRUE(flip("north yard"));   // handled, and ignored
    EXPECT_EQ(zone->GetWorldMatrix(), before);
    EXPECT_EQ(team.renewed, 0);
    EXPECT_TRUE(flip("North Yard"));
    const Mat4& turned = zone->GetWorldMatrix();
    EXPECT_EQ(turned.GetTranslation(), before.GetTranslation());
    // Rows 0 and 1 hold the box's horizontal axes. A half turn about the vertical negates their x
    // and y: the yaw goes from 30 to 210 degrees, while the centre stays in place.
    for (int row = 0; row < 2; ++row) {
        EXPECT_NEAR(turned.GetRow(row).x, -before.GetRow(row).x, 1e-5f) << row;
        EXPECT_NEAR(turned.GetRow(row).y, -before.GetRow(row).y, 1e-5f) << row;
    }
    EXPECT_EQ(team.renewed, 1);
    EXPECT_TRUE(flip("North Yard"));
    // A second half turn completes the circle, so the matrix is back where it began, apart from
    // rounding.
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(zone->GetWorldMatrix().m[row][c], before.m[row][c], 1e-5f) << row << c;
    }
    team.timerRecord = false;
    EXPECT_TRUE(flip("North Yard"));
    // Still 2, from the two exact flips before: without the timer record the flip is handled, but
    // the team is not asked for new aim points.
    EXPECT_EQ(team.renewed, 2);
}

TEST_F(CombatZones, PointsAreClampedIntoTheBox)
{
    XCombatZone* zone = AddZone("Z", Vec3(10, 0, 0), 90, Vec3(2, 3, 4));
    const Mat4& m = zone->GetWorldMatrix();
    // Turns the zone's own coordinates into world ones, so that points can be given relative to a
    // box that is both rotated and scaled.
    auto world = [&](float x, float y, float z) { return Vec3TransformCoord(Vec3(x, y, z), m); };
    Vec3 point = world(1.5f, -3, 7);
    zone->ClampPoint(point);
    // x goes from 1.5 to 0.99 and y from -3 to -0.99, but the height of 7 stays: clamping works on
    // the two horizontal axes alone.
    const Vec3 expected = world(0.99f, -0.99f, 7);
    EXPECT_NEAR(point.x, expected.x, 1e-4f);
    EXPECT_NEAR(point.y, expected.y, 1e-4f);
    EXPECT_NEAR(point.z, expected.z, 1e-4f);
    Vec3 inside = world(0.5f, -0.25f, 0.75f);
    const Vec3 kept = inside;
    zone->ClampPoint(inside);
    EXPECT_NEAR(inside.x, kept.x, 1e-4f);
    EXPECT_NEAR(inside.y, kept.y, 1e-4f);
    // The margin of 0.01 keeps a clamped point off the very edge, so that ContainsPoint accepts it
    // despite rounding.
    EXPECT_TRUE(zone->ContainsPoint(world(0.99f, -0.99f, 0)));
}

TEST_F(CombatZones, StaticsResolveToCollidablesOfTheArea)
{
    struct Solid : XPlacedObject {
        XCollidable collidable{this};
        // In a const method the member is const as well, so the cast is needed to return the
        // pointer type the interface asks for.
        XCollidable* GetCollidable() const override { return const_cast<XCollidable*>(&collidable); }
    };
    auto* crate = new Solid;
    crate->SetName("Crate");
    area.AddChild(crate);
    auto* nav = new XWaypoints;
    nav->SetName("Nav");
    area.AddChild(nav);
    // Two waypoints, so that the second can have statics while the first has none.
    nav->GetWaypoints().AddZeroed();
    nav->GetWaypoints().AddZeroed();
    XWaypointStatics* statics = nav->MakeStatics(1);
    statics->names.Add(XString("Crate"));
    statics->names.Add(XString("Missing"));
    XCombatZone* zone = AddZone("Z", Vec3(), 0, Vec3(1, 1, 1));
    ASSERT_TRUE(zone->SetTraitText("Combat Zone.Waypoints.Nav Group", "Nav"));
    zone->ResolveLinks();
    player.SetPosition(Vec3(-20, 0, 0), false);
    // Walking in makes the zone active, and the next line sets the death flag by hand; both must
    // be cleared by ResolveStatics.
    WalkTo(Vec3(0, 0, 0), {zone});
    zone->SetTeamDeathReported(true);
    ASSERT_TRUE(zone->IsActive());
    zone->ResolveStatics();
    EXPECT_FALSE(zone->IsActive());
    EXPECT_FALSE(zone->IsTeamDeathReported());
    // One entry for each name, with null where nothing was found, so that an index means the same
    // in both lists. Code that walks the collidables must expect null.
    ASSERT_EQ(statics->collidables.GetCount(), 2);
    EXPECT_EQ(statics->collidables[0], &crate->collidable);
    EXPECT_EQ(statics->collidables[1], nullptr);
    // Resolving skips a waypoint without statics and does not make any for it.
    EXPECT_EQ(nav->GetStatics(0), nullptr);
    // Deactivating the graph forgets the collidables; the names stay.
    nav->Deactivate();
    // The pointers refer to objects the graph does not own, so they are dropped on deactivation,
    // while the names allow them to be looked up again.
    EXPECT_EQ(statics->collidables.GetCount(), 0);
    EXPECT_EQ(statics->names.GetCount(), 2);
}

TEST_F(CombatZones, AlertedMonstersHearLaterTheFartherTheyStand)
{
    TestTeam team;
    XTestMonster near, far;
    XPlacedObjectMesh bystander;
    // The elements of a braced list in a range loop must share one type, hence the casts of the
    // two monsters to the bystander's pointer type.
    for (XPlacedObjectMesh* member : {static_cast<XPlacedObjectMesh*>(&near), static_cast<XPlacedObjectMesh*>(&far), &bystander}) {
        member->SetHasBehavior(true);
        team.members.push_back(member);
    }
    // Straight above the alerter, which stands at the origin, so its distance counts as 0 and it
    // gets the shortest delay, 0.5 s.
    near.SetPosition(Vec3(0, 0, 30), false);    // heights do not count
    far.SetPosition(Vec3(12, 16, 0), false);    // 20 units away
    bystander.SetPosition(Vec3(1, 1, 0), false);
    XTestPlayer alerter;
    team.AlertMonsters(alerter);
    const float now = m_clocks.m_fGameTime;
    ASSERT_EQ(near.DueTimes(MESSAGE_ALL_OPPONENTS_DEAD).size(), 1u);
    EXPECT_NEAR(near.DueTimes(MESSAGE_ALL_OPPONENTS_DEAD)[0], now + 0.5f, 1e-5f);
    ASSERT_EQ(far.DueTimes(MESSAGE_ALL_OPPONENTS_DEAD).size(), 1u);
    // The distance is the root of 12 x 12 + 16 x 16, which is 20. Those 20 units add 0.66 s to the
    // 0.5 s, or 0.033 s for each unit.
    EXPECT_NEAR(far.DueTimes(MESSAGE_ALL_OPPONENTS_DEAD)[0], now + 1.16f, 1e-5f);
    // It is a member and stands closer than the far monster, but its type is not a monster's, so
    // nothing is queued for it.
    EXPECT_EQ(bystander.GetDelayedEventCount(), 0);
    team.timerRecord = false;
    team.AlertMonsters(alerter);
    // The one event is from the first alert; without the timer record the second queued none.
    EXPECT_EQ(far.GetDelayedEventCount(), 1);
}
