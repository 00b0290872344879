// The cover solvers on a box and a round cover with hand-computed points, the designers'
// marks, and the cases that would give no direction to hide along.

#include "game/actors/ActorTestSupport.h"

#include "camera/XCombatZone.h"
#include "camera/XWaypoints.h"
#include "game/actors/XTeam.h"
#include "game/enemies/XMonster.h"
#include "physics/XCollidable.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XSceneWin32.h"
#include "support/FlatWorldSceneGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

// A cover collidable of a given shape, centre, radius and horizontal half axes.
class CoverCollidable : public XCollidable {
public:
    CoverCollidable(int shape, XCollidableOwner* owner, const Vec3& centre, float radius, const Vec3& a0 = Vec3{},
                    const Vec3& a1 = Vec3{})
        : XCollidable(owner), m_shape(shape), m_centre(centre), m_radius(radius), m_a0(a0), m_a1(a1)
    {
    }
    int GetShapeType() const override { return m_shape; }
    Vec3 GetPosition() const override { return m_centre; }
    float GetRadius() const override { return m_radius; }
    float GetBoundingRadius() const override { return m_radius; }
    void GetBoxMatrix(Mat4& out) const override
    {
        out.SetIdentity();
        out.SetRow(0, m_a0);
        out.SetRow(1, m_a1);
        out.SetRow(2, Vec3(0.0f, 0.0f, 2.0f));
        out.SetRow(3, m_centre);
    }

private:
    int m_shape;
    Vec3 m_centre;
    float m_radius;
    Vec3 m_a0, m_a1;
};

bool IsFinite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class MonsterCover : public ::testing::Test {
protected:
    MonsterCover() : monsters(1), m_saved(std::exchange(g_pScene, &scene))
    {
        graph = new FlatWorldSceneGraph;
        scene.SetSceneGraph(graph);
        XPlacement placement(Vec3{});
        placement.scale = Vec3(60.0f, 60.0f, 60.0f);
        placement.UpdateMatrix();
        zone.XPlacedObject::ResetToPlacement(placement);
        monsters.LinkZone(&zone);
        monsters.AddMember(&monster);
        monster.ResetForSpawn();
    }
    ~MonsterCover() override
    {
        monsters.RemoveMember(&monster);
        monster.ClearTeams();
        g_pScene = m_saved;
    }

    ActorFixture fixture;
    XSceneWin32 scene;
    FlatWorldSceneGraph* graph = nullptr;
    XCombatZone zone;
    XTeam monsters;
    XMonster monster;
    XPlacedObjectMesh owner;

private:
    XSceneWin32* m_saved;
};

TEST_F(MonsterCover, BehindABoxTheMonsterHidesAtTheHideDistanceAndMayRise)
{
    // A 4 x 4 box 20 units ahead of a threat 40 away: the line from the threat leaves the box
    // 2 units past its centre; the hide distance 4.5 puts the point 6.5 behind the centre.
    CoverCollidable box(XCollidable::SHAPE_BOX, &owner, Vec3(0.0f, -20.0f, 0.0f), 2.83f, Vec3(2, 0, 0),
                        Vec3(0, 2, 0));
    const Vec3 threat(0.0f, -40.0f, 0.0f);
    monster.SetCoverStance(XHumanoid::STANCE_CROUCH);
    const Vec3 p = monster.ChooseCoverBehind(&box, threat, nullptr, false);
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, -13.5f, 1e-4f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
    EXPECT_EQ(monster.GetCoverExposure(), uint32_t(XMonster::EXPOSE_OVER));

    // A wall over the box's top blocks the rise: no way to shoot, no point.
    graph->AddWall(-10.0f, -16.0f, 10.0f, -16.0f);
    EXPECT_TRUE(monster.ChooseCoverBehind(&box, threat, nullptr, false).IsZero());
}

TEST_F(MonsterCover, AThreatOnTheCoversCentreOrAlongAFaceGivesNoNaN)
{
    CoverCollidable box(XCollidable::SHAPE_BOX, &owner, Vec3(0.0f, -20.0f, 0.0f), 2.83f, Vec3(2, 0, 0),
                        Vec3(0, 2, 0));
    CoverCollidable round(XCollidable::SHAPE_SPHERE, &owner, Vec3(0.0f, -20.0f, 0.0f), 3.0f);
    for (int stance : {XHumanoid::STANCE_STAND, XHumanoid::STANCE_CROUCH}) {
        monster.SetCoverStance(stance);
        EXPECT_TRUE(monster.ChooseCoverBehind(&box, Vec3(0.0f, -20.0f, 0.0f), nullptr, false).IsZero());
        EXPECT_TRUE(monster.ChooseCoverAtEdge(&round, Vec3(0.0f, -20.0f, 0.0f), Vec3{}, nullptr, false).IsZero());
        // The threat on the line of the box's right face sees that corner edge-on.
        const Vec3 edge = monster.ChooseCoverAtEdge(&box, Vec3(2.0f, -40.0f, 0.0f), Vec3{}, nullptr, false);
        EXPECT_TRUE(IsFinite(edge)) << stance;
    }
}

TEST_F(MonsterCover, AtABoxsEdgeTheMonsterStandsBesideTheHiddenFace)
{
    CoverCollidable box(XCollidable::SHAPE_BOX, &owner, Vec3(0.0f, -20.0f, 0.0f), 4.0f, Vec3(3, 0, 0),
                        Vec3(0, 3, 0));
    const Vec3 threat(0.0f, -45.0f, 0.0f);
    monster.SetCoverStance(XHumanoid::STANCE_STAND);
    const Vec3 p = monster.ChooseCoverAtEdge(&box, threat, Vec3(-10.0f, -45.0f, 0.0f), nullptr, false);
    ASSERT_FALSE(p.IsZero());
    // Behind the box as seen from the threat, out beside one of its side faces.
    EXPECT_GT(p.y, -20.0f);
    EXPECT_GT(std::fabs(p.x), 0.0f);
    const uint32_t sides = monster.GetCoverExposure() & (XMonster::EXPOSE_PLUS_SIDE | XMonster::EXPOSE_MINUS_SIDE);
    EXPECT_TRUE(sides == XMonster::EXPOSE_PLUS_SIDE || sides == XMonster::EXPOSE_MINUS_SIDE);
    EXPECT_EQ(monster.GetCoverExposure() & XMonster::EXPOSE_OVER, 0u);
}

TEST_F(MonsterCover, MarksAreReadFromPt0UpAndStopAtTheFirstMissingDigit)
{
    CoverCollidable box(XCollidable::SHAPE_BOX, &owner, Vec3(0.0f, -20.0f, 0.0f), 2.0f, Vec3(1, 0, 0),
                        Vec3(0, 1, 0));
    const Vec3 threat(0.0f, -50.0f, 0.0f);
    XPlacedObjectMesh pt0, pt1, pt3;
    // Pt0 and Pt1 face away from the threat; Pt3 faces it (forward -Y) but Pt2 is missing.
    struct Mark {
        XPlacedObjectMesh* object;
        const char* name;
        Vec3 place;
        float heading;
    } const marks[] = {{&pt0, "Pt0", {1, -18, 0}, kPi}, {&pt1, "Pt1", {-1, -18, 0}, kPi}, {&pt3, "Pt3", {0, -18, 0}, 0.0f}};
    for (const Mark& m : marks) {
        m.object->SetName(m.name);
        m.object->LinkToParent(&owner);
        Mat4 matrix;
        matrix.MakeRotationZ(m.heading);
        matrix.SetRow(3, m.place);
        m.object->XPlacedObject::SetTransform(matrix, false);
    }
    EXPECT_TRUE(monster.ChooseMarkedCoverPoint(&box, threat, false).IsZero());

    // Pt1 turned toward the threat qualifies: its place, with both sides and the stance of its
    // size (a unit mark is small: crouching, so the rise is tested too).
    Mat4 facing;
    facing.MakeRotationZ(0.0f);
    facing.SetRow(3, Vec3(-1, -18, 0));
    pt1.XPlacedObject::SetTransform(facing, false);
    const Vec3 p = monster.ChooseMarkedCoverPoint(&box, threat, false);
    EXPECT_FLOAT_EQ(p.x, -1.0f);
    EXPECT_FLOAT_EQ(p.y, -18.0f);
    EXPECT_EQ(monster.GetCoverStance(), XHumanoid::STANCE_CROUCH);
    EXPECT_EQ(monster.GetCoverExposure(), 7u);
    for (XPlacedObjectMesh* m : {&pt0, &pt1, &pt3})
        m->Detach();
}

TEST_F(MonsterCover, ACoverPointOnAnotherStaticIsNotFree)
{
    CoverCollidable box(XCollidable::SHAPE_BOX, &owner, Vec3(0.0f, -20.0f, 0.0f), 2.83f, Vec3(2, 0, 0),
                        Vec3(0, 2, 0));
    XWaypointStatics statics;
    statics.collidables.Add(&box);
    EXPECT_FALSE(monster.IsCoverPointFree(Vec3(0.0f, -17.0f, 0.0f), &statics, 1.65f));
    EXPECT_TRUE(monster.IsCoverPointFree(Vec3(0.0f, -13.5f, 0.0f), &statics, 1.65f));
}

} // namespace
