// Trigger volumes: crossings on tables of paths, the object filter, hysteresis, messages.

#include "CameraTestFixture.h"
#include "camera/XTrigger.h"
#include "objects/XObjectMgr.h"
#include "scene/XPlacedObjectMesh.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A stand-in of the local player's class: only its kind counts here.
class XTestPlayer : public XPlacedObjectMesh {
    QDV_DECLARE_TYPE(XTestPlayer, TypeId::XPlayerUser)
};

// Places a trigger: position, rotation in degrees (placement order), scale.
template <class T>
std::unique_ptr<T> MakeTrigger(const Vec3& position, const Vec3& rotationDegrees, const Vec3& scale)
{
    auto trigger = std::make_unique<T>();
    XPlacement placement(position);
    placement.rotation = rotationDegrees * (kPi / 180.0f);
    placement.scale = scale;
    placement.UpdateMatrix();
    trigger->XPlacedObject::ResetToPlacement(placement);
    return trigger;
}

// A script that only records the handlers called with their object.
class RecordingScript : public XObjectScript {
public:
    explicit RecordingScript(std::vector<std::string>& calls) : m_calls(calls) {}
    bool Init(XSceneObject*, bool) override { return true; }
    void Close() override {}
    void Resume() override {}
    bool IsOpen() const override { return true; }
    bool CallHandler(const char*) override { return false; }
    bool CallHandlerWithObject(const char* name, XSceneObject* object) override
    {
        m_calls.push_back(std::string(name) + " " + (object ? object->GetName() : "null"));
        return true;
    }
    bool CallHandlerWithNumber(const char*, int32_t) override { return false; }
    bool CallHandlerWithBool(const char*, bool) override { return false; }
    bool CallHandlerWithString(const char*, const char*) override { return false; }

private:
    std::vector<std::string>& m_calls;
};

struct Step {
    Vec3 from;
    Vec3 to;
    int result;
};

class XTriggers : public CameraTest {
protected:
    // The object walks from 'from' to 'to' in one frame and the trigger tests it.
    int Walk(XTrigger& trigger, XPlacedObjectMesh& object, const Vec3& from, const Vec3& to)
    {
        object.SettlePosition(from);
        object.SetPosition(to, false);
        trigger.RunTest(object);
        return trigger.GetLastResult();
    }
    // A fresh object for each step, so the hysteresis of one step does not hide the next.
    void ExpectSteps(XTrigger& trigger, const Step* steps, size_t count, const char* kind)
    {
        for (size_t i = 0; i < count; ++i) {
            XTestPlayer walker;
            EXPECT_EQ(trigger.TestMove(steps[i].from, steps[i].to), steps[i].result) << kind << " step " << i;
            EXPECT_EQ(Walk(trigger, walker, steps[i].from, steps[i].to), steps[i].result) << kind << " step " << i;
        }
    }

    XTestPlayer player;
};

} // namespace

TEST_F(XTriggers, PlaneCrossings)
{
    // A 4 x 3 rectangle at y = 5, standing upright, its normal along -Y (pitch 90 degrees).
    auto plane = MakeTrigger<XTriggerPlane>(Vec3(0, 5, 0), Vec3(90, 0, 0), Vec3(4, 3, 1));
    const Vec3 n = plane->GetPlacement().matrix.GetRow(2);
    ASSERT_NEAR(n.y, -1.0f, 1e-5f);
    const Step steps[] = {
        {Vec3(0, 0, 0), Vec3(0, 10, 0), 1},       // against the normal: enters
        {Vec3(0, 10, 0), Vec3(0, 0, 0), -1},      // along it: leaves
        {Vec3(0, 0, 0), Vec3(0, 4.9f, 0), 0},     // stops short
        {Vec3(-3, 5, 0), Vec3(3, 5, 0), 0},       // along the plane
        {Vec3(4.5f, 0, 0), Vec3(4.5f, 10, 0), 0}, // beyond sx along local X
        {Vec3(3.9f, 0, 0), Vec3(3.9f, 10, 0), 1}, // just inside
        {Vec3(0, 0, 0), Vec3(0, 5, 0), 1},        // ends on the plane
    };
    ExpectSteps(*plane, steps, std::size(steps), "plane");
}

TEST_F(XTriggers, SolidVolumesCompareInsideBeforeAndNow)
{
    auto box = MakeTrigger<XTriggerCube>(Vec3(10, 0, 0), Vec3(0, 0, 30), Vec3(2, 1, 1));
    const Step boxSteps[] = {
        {Vec3(0, 0, 0), Vec3(10, 0, 0), 1},
        {Vec3(10, 0, 0), Vec3(20, 0, 0), -1},
        {Vec3(10, 0, 0), Vec3(10.5f, 0.2f, 0.5f), 0},
        {Vec3(0, 0, 0), Vec3(20, 0, 0), 0},    // straight through within a frame
        {Vec3(0, 0, 0), Vec3(10, 0, 1), 1},    // the top face counts as inside
    };
    ExpectSteps(*box, boxSteps, std::size(boxSteps), "box");
    // Rotated by 30 degrees: a corner of the axis-aligned box lies outside.
    EXPECT_TRUE(box->ContainsPoint(Vec3(10 + 1.9f * 0.8660254f, 1.9f * 0.5f, 0)));
    EXPECT_FALSE(box->ContainsPoint(Vec3(11.9f, 0.9f, 0)));

    auto sphere = MakeTrigger<XTriggerSphere>(Vec3(0, 0, 0), Vec3(), Vec3(1, 3, 2));
    const Step sphereSteps[] = {
        {Vec3(5, 0, 0), Vec3(2, 0, 0), 1},
        {Vec3(5, 0, 0), Vec3(3, 0, 0), 1},     // exactly on the surface
        {Vec3(0, 0, 0), Vec3(0, 0, 3.5f), -1},
        {Vec3(-5, 0, 0), Vec3(5, 0, 0), 0},    // a fast pass is missed
    };
    ExpectSteps(*sphere, sphereSteps, std::size(sphereSteps), "sphere");

    // Tilted by its placement, the cylinder still stands upright; only the scale sizes it.
    auto cylinder = MakeTrigger<XTriggerCylinder>(Vec3(0, 0, 0), Vec3(60, 0, 45), Vec3(2, 1, 4));
    const Step cylinderSteps[] = {
        {Vec3(5, 0, 0), Vec3(1.9f, 0, 3.9f), 1},
        {Vec3(0, 0, 0), Vec3(0, 0, 4.1f), -1},
        {Vec3(0, 5, 0), Vec3(0, 2, -4), 1},    // bounds inclusive
    };
    ExpectSteps(*cylinder, cylinderSteps, std::size(cylinderSteps), "cylinder");
}

TEST_F(XTriggers, APlaneCatchesTheFastPassThatASphereMisses)
{
    auto sphere = MakeTrigger<XTriggerSphere>(Vec3(0, 0, 0), Vec3(), Vec3(2, 2, 2));
    auto plane = MakeTrigger<XTriggerPlane>(Vec3(0, 0, 0), Vec3(0, 90, 0), Vec3(2, 2, 2));
    EXPECT_EQ(sphere->TestMove(Vec3(-5, 0, 0), Vec3(5, 0, 0)), 0);
    EXPECT_NE(plane->TestMove(Vec3(-5, 0, 0), Vec3(5, 0, 0)), 0);
}

TEST_F(XTriggers, OnlyPlayersUnlessPlayerOnlyIsCleared)
{
    auto box = MakeTrigger<XTriggerCube>(Vec3(0, 0, 0), Vec3(), Vec3(1, 1, 1));
    XPlacedObjectMesh monster;
    EXPECT_TRUE(box->IsPlayerOnly());
    EXPECT_EQ(Walk(*box, monster, Vec3(5, 0, 0), Vec3(0, 0, 0)), 0);
    EXPECT_EQ(monster.GetLastTrigger(), XObjectHandle());
    box->SetTraitText("Trigger.Player Only", "false");
    EXPECT_EQ(Walk(*box, monster, Vec3(5, 0, 0), Vec3(0, 0, 0)), 1);
    EXPECT_EQ(monster.GetLastTrigger(), box->GetHandle());
    // Invisible objects are not tested.
    XPlacedObjectMesh hidden;
    hidden.SetVisible(false);
    EXPECT_EQ(Walk(*box, hidden, Vec3(5, 0, 0), Vec3(0, 0, 0)), 1) << "the result of the last object tested stays";
    EXPECT_EQ(hidden.GetLastTrigger(), XObjectHandle());
}

TEST_F(XTriggers, HysteresisKeepsTheReportingTriggerQuiet)
{
    auto box = MakeTrigger<XTriggerCube>(Vec3(0, 0, 0), Vec3(), Vec3(1, 1, 1));
    auto other = MakeTrigger<XTriggerSphere>(Vec3(0, 0, 0), Vec3(), Vec3(0.5f, 0.5f, 0.5f));
    // Enter and stop just inside: one enter.
    EXPECT_EQ(Walk(*box, player, Vec3(2, 0, 0), Vec3(0.9f, 0, 0)), 1);
    EXPECT_EQ(player.GetLastTrigger(), box->GetHandle());
    EXPECT_EQ(player.GetLastTriggerPosition(), Vec3(0.9f, 0, 0));
    // Out again before moving sqrt(0.05) from there: the box does not test it, so no leave.
    box->RunTest(player);   // would be 0 anyway; the filter skips it
    player.ExpireLastTrigger(0.05f);
    EXPECT_EQ(player.GetLastTrigger(), box->GetHandle());
    Walk(*box, player, Vec3(0.9f, 0, 0), Vec3(1.1f, 0, 0));
    EXPECT_EQ(box->GetLastResult(), 1) << "not tested: the last result stays";
    // Another trigger still tests it.
    EXPECT_EQ(Walk(*other, player, Vec3(2, 0, 0), Vec3(0, 0, 0)), 1);
    // Far enough away, the last trigger is forgotten; the next test sees outside to outside.
    player.SetPosition(Vec3(1.2f, 0, 0), false);
    player.SetLastTrigger(box->GetHandle(), Vec3(0.9f, 0, 0));
    player.ExpireLastTrigger(0.05f);
    EXPECT_EQ(player.GetLastTrigger(), XObjectHandle());
    EXPECT_EQ(Walk(*box, player, Vec3(1.2f, 0, 0), Vec3(1.3f, 0, 0)), 0);
}

TEST_F(XTriggers, ADestroyedTriggerIsNeverKept)
{
    auto box = MakeTrigger<XTriggerCube>(Vec3(0, 0, 0), Vec3(), Vec3(1, 1, 1));
    EXPECT_EQ(Walk(*box, player, Vec3(2, 0, 0), Vec3(0, 0, 0)), 1);
    box.reset();
    EXPECT_EQ(player.GetLastTrigger().Resolve(), nullptr);
    player.ExpireLastTrigger(0.05f);   // standing still, yet forgotten: the trigger is gone
    EXPECT_TRUE(player.GetLastTrigger().IsNull());
}

TEST_F(XTriggers, CrossingsBroadcastTheirMessagesWithTheUserData)
{
    XObjectMgr world;
    world.SetHasBehavior(true);
    world.SetVisible(true);
    auto* receiver = new XPlacedObjectMesh();
    receiver->SetHasBehavior(true);
    world.AddChild(receiver);
    m_host.world = &world;
    auto box = MakeTrigger<XTriggerCube>(Vec3(0, 0, 0), Vec3(), Vec3(1, 1, 1));
    box->SetTraitText("Trigger.In.Message", "MESSAGE_MOVE");
    box->SetTraitText("Trigger.In.UserData", "door open");
    std::vector<std::string> handlers;
    box->SetScript(new RecordingScript(handlers));
    player.SetName("hero");
    EXPECT_EQ(Walk(*box, player, Vec3(2, 0, 0), Vec3(0, 0, 0)), 1);
    EXPECT_EQ(receiver->GetDelayedEventCount(), 1);
    // The out-message is 0: leaving sends nothing, but the handler runs.
    XTestPlayer second;
    second.SetName("sidekick");
    EXPECT_EQ(Walk(*box, second, Vec3(0, 0, 0), Vec3(2, 0, 0)), -1);
    EXPECT_EQ(receiver->GetDelayedEventCount(), 1);
    EXPECT_EQ(handlers, (std::vector<std::string>{"handleTriggerEnter hero", "handleTriggerLeave sidekick"}));
    m_host.world = nullptr;
}

TEST_F(XTriggers, BroadcastTextsOutliveTheirTriggers)
{
    const XString* kept = nullptr;
    {
        const XString text("bridge down");
        kept = XTrigger::KeepUserData(text);
    }
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->GetText(), "bridge down");   // a copy: the text it came from is gone
    EXPECT_EQ(XTrigger::KeepUserData(XString("bridge down")), kept);
    EXPECT_NE(XTrigger::KeepUserData(XString("bridge up")), kept);
}

TEST_F(XTriggers, AreaPlanesSwitchTheLocalPlayerEitherWay)
{
    auto area = MakeTrigger<XTriggerArea>(Vec3(0, 5, 0), Vec3(90, 0, 0), Vec3(4, 3, 1));
    m_host.player = &player;
    // Without a name nothing is tested.
    EXPECT_EQ(Walk(*area, player, Vec3(0, 0, 0), Vec3(0, 10, 0)), 0);
    area->SetTraitText("Trigger.AreaName", "Pier");
    EXPECT_EQ(Walk(*area, player, Vec3(0, 0, 0), Vec3(0, 10, 0)), 1);
    player.ExpireLastTrigger(0.05f);
    EXPECT_FALSE(player.GetLastTrigger().IsNull());
    player.SetPosition(Vec3(0, 11, 0), false);   // walks on, then turns back
    player.ExpireLastTrigger(0.05f);
    EXPECT_TRUE(player.GetLastTrigger().IsNull());
    EXPECT_EQ(Walk(*area, player, Vec3(0, 10, 0), Vec3(0, 0, 0)), -1);
    // Another player crossing does not switch.
    XTestPlayer guest;
    EXPECT_EQ(Walk(*area, guest, Vec3(0, 0, 0), Vec3(0, 10, 0)), 1);
    EXPECT_EQ(m_host.areaSwitches, (std::vector<std::string>{"Pier", "Pier"}));
}

TEST_F(XTriggers, PlaneSetUpFromAPlacementFacesTheCurrentCamera)
{
    m_mgr.Initialize();
    m_mgr.GetGlobalCamera()->SetEyeAndLookAt(Vec3(0, 0, 1), Vec3(0, 10, 1));
    XTriggerPlane plane;
    plane.ResetToPlacement(XPlacement(Vec3(1, 2, 3)));
    EXPECT_EQ(plane.GetPlacement().scale, Vec3(15, 15, 15));
    EXPECT_NEAR(plane.GetPlacement().rotation.x, kPi / 2, 1e-5f);
    EXPECT_EQ(plane.GetPlacement().GetPosition(), Vec3(1, 2, 3));
}

TEST_F(XTriggers, WorldToLocalKeepsWorldLengthsAndHeight)
{
    auto box = MakeTrigger<XTriggerCube>(Vec3(10, 0, 5), Vec3(0, 0, 90), Vec3(2, 3, 4));
    const Vec3 local = box->WorldToLocal(Vec3(10, 2, 7));
    EXPECT_NEAR(local.x, 2.0f, 1e-5f);
    EXPECT_NEAR(local.y, 0.0f, 1e-5f);
    EXPECT_EQ(local.z, 7.0f);
}
