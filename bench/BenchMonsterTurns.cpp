// The AI turns of 32 monsters in one frame: each searches for its opponent (the candidates
// sorted by distance, the vision ellipse, the sight rays) and updates its search state, in a
// zone where a wall of the physics layer's scene hides the player 60 units ahead, inside the
// vision ellipse. The baseline makes the same queries by hand against the same physics scene
// (the candidate list, the ellipse test, the three sight rays each blocked opponent costs) and
// the same search update on a plain record a monster (no sighting: the target cleared, the
// state's 30 s timer tested). The goal is within 1.5 times the baseline.

#include "camera/XCombatZone.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XTeam.h"
#include "game/enemies/XMonster.h"
#include "objects/XObjectRegistry.h"
#include "scene/XSceneWin32.h"
#include "physics/XCollidableOwner.h"
#include "physics/XCollidablePhysX.h"
#include "physics/XSceneGraphPhysX.h"
#include "support/BaselineRatio.h"
#include "support/PhysicsRunning.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kMonsters = 32;

// Every frame is a monster's turn here: the party's slicing is not what is measured.
class TurnMonster : public XMonster {
public:
    bool WantsStateUpdates() const override { return true; }
};

struct NoOwner : XCollidableOwner {
    XPlacedObject* GetPlacedObject() override { return nullptr; }
    XCollidable* GetCollidable() const override { return nullptr; }
    Vec3 GetOwnerPosition() const override { return Vec3(); }
    void SetOwnerPosition(const Vec3&) override {}
};

Mat4 At(const Vec3& position)
{
    Mat4 m;
    m.MakeTranslation(position);
    return m;
}

struct World {
    World() : players(0), monsters(1)
    {
        clocks.m_fFrameStep = 1.0f / 30.0f;
        clocks.m_fGameTime = 1.0f;
        g_pEngineClocks = &clocks;
        graph = new XSceneGraphPhysX();
        scene.SetSceneGraph(graph);
        g_pScene = &scene;
        XCollidablePhysX::CreateParams wallParams;
        wallParams.owner = &wallOwner;
        wallParams.shapeType = XCollidable::SHAPE_BOX;
        wallParams.pose.SetRow(3, Vec3(0.0f, 70.0f, 0.0f));
        wallParams.size = Vec3(100.0f, 1.0f, 1000.0f);
        wallParams.bodyKind = XCollidable::BODY_STATIC;
        wallParams.group = 2;
        wall.reset(XCollidablePhysX::Create(*graph, wallParams));
        XPlacement placement(Vec3(0.0f, 50.0f, 0.0f));
        placement.scale = Vec3(100.0f, 100.0f, 20.0f);
        placement.UpdateMatrix();
        zone.XPlacedObject::ResetToPlacement(placement);
        monsters.LinkZone(&zone);
        players.AddMember(&player);
        player.SetTransform(At(Vec3(0.0f, 40.0f, 0.0f)), false);
        for (int i = 0; i < kMonsters; ++i) {
            auto monster = std::make_unique<TurnMonster>();
            monsters.AddMember(monster.get());
            monster->SetHasBehavior(true);
            monster->Reset();
            monster->ResetForSpawn();
            monster->SetOpposingTeam(&players);
            monster->SetTransform(At(Vec3(float(i % 8) * 3.0f - 12.0f, 100.0f + float(i / 8) * 3.0f, 0.0f)), false);
            monster->HeadTurnStep();
            monster->ResetToState(STATE_SEARCH);
            list.push_back(std::move(monster));
        }
    }

    ~World()
    {
        wall.reset();
        g_pScene = nullptr;
    }

    PhysicsRunning physics;
    XEngineClocks clocks;
    XObjectRegistry::Scope registry;
    XSceneWin32 scene;
    XSceneGraphPhysX* graph = nullptr;
    NoOwner wallOwner;
    std::unique_ptr<XCollidablePhysX> wall;
    XCombatZone zone;
    XTeam players;
    XTeam monsters;
    XHumanoid player;
    std::vector<std::unique_ptr<TurnMonster>> list;
};

World& TheWorld()
{
    static World world;
    return world;
}

void TurnsEngine(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state) {
        for (auto& monster : w.list) {
            monster->FindTargets();
            monster->SendEventNow(MESSAGE_STATE_UPDATE, nullptr);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMonsters);
}

// What the search update reads and writes, held plainly.
struct PlainSearch {
    const XHumanoid* sighting = nullptr;
    const XHumanoid* target = nullptr;
    float stateStart = 0.0f;
    int lookAts = 0;
};

// The same queries made by hand: the candidate list, the ellipse test against the foci and the
// three sight rays the blocked opponent costs each monster; then the search update.
void TurnsBaseline(benchmark::State& state)
{
    World& w = TheWorld();
    std::vector<PlainSearch> searches(w.list.size());
    for (auto _ : state) {
        for (size_t m = 0; m < w.list.size(); ++m) {
            auto& monster = w.list[m];
            TArray<XHumanoid*> candidates;
            w.players.GetHumanoids(candidates);
            const Vec3 eye = monster->GetTargetPoint();
            const MonsterVision& v = monster->GetVision();
            const Vec3 look = monster->GetLookDirection();
            const Vec3 nearFocus = eye + look * (v.distance - v.focus * v.distance - v.backOffset);
            const Vec3 farFocus = eye + look * (v.distance + v.focus * v.distance - v.backOffset);
            for (int i = 0; i < candidates.GetCount(); ++i) {
                const Vec3 p = candidates[i]->GetPosition();
                const float a = std::hypot(p.x - nearFocus.x, p.y - nearFocus.y);
                const float b = std::hypot(p.x - farFocus.x, p.y - farFocus.y);
                if (a + b >= 2.0f * v.distance)
                    continue;
                XLineOfSightFilter filter;
                filter.target = candidates[i];
                filter.ignored = monster.get();
                filter.groupMask = XMonster::kSightMask;
                const Vec3 ends[3] = {candidates[i]->GetTargetBonePosition(), candidates[i]->GetTargetPoint(), p};
                bool seen = false;
                for (const Vec3& end : ends)
                    seen = seen || w.graph->RayCastBetween(eye, end, filter, nullptr);
                if (seen)
                    searches[m].sighting = candidates[i];
            }
            PlainSearch& search = searches[m];
            if (search.sighting)
                search.target = search.sighting;
            search.target = nullptr;
            if (w.clocks.m_fGameTime - search.stateStart > 30.0f)
                ++search.lookAts;
        }
        benchmark::DoNotOptimize(searches.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMonsters);
}

BENCHMARK(TurnsEngine)->Name("monster_turns/engine");
BENCHMARK(TurnsBaseline)->Name("monster_turns/baseline");

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
