// The campaign's level-completion test over an area of 2,000 placed items (200 of them
// level-critical) and 200 level-critical objects. The baseline is a plain loop over the same
// objects: a pointer to each of the 200 critical items, counting those visible and not collected
// from their own flags, and a pointer to each of the 200 critical objects, counting those that
// still have destructibles. Only the engine's: the test that no object left the registry since
// the items' handles were last resolved (an item may be gone), the visibility asked through the
// object, the destroyed test asked of the host.

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/flow/XGameFlowHost.h"
#include "game/flow/XGameMgrWin32.h"
#include "objects/XObjectModelTypes.h"
#include "objects/XObjectRegistry.h"
#include "scene/XArea.h"
#include "scene/XPlacedItem.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XSceneTypes.h"
#include "support/BaselineRatio.h"

#include <memory>
#include <vector>

namespace {

constexpr int kItems = 2000;
constexpr int kCriticalObjects = 200;

// Nothing above the game manager but the destroyed flags of the objects.
struct DestroyedFlags : XGameFlowHost {
    bool HasPlayer() const override { return true; }
    void SetPlayerControl(bool) override {}
    bool IsPlayerControlEnabled() const override { return true; }
    bool IsPlayerDead() const override { return false; }
    bool HasPlayerDeathTimerRun() const override { return false; }
    void ResetPlayer() override {}
    void PlayPlayerIdle() override {}
    void HidePlayer() override {}
    void EndPlayerEffects() override {}
    void RemovePlayerHologram() override {}
    void AwardExperience(float) override {}
    void AwardAreaExperience() override {}
    void SetPlayerChainCount(int) override {}
    XPlayerStats* GetPlayerStats() override { return nullptr; }
    int GetPlayerDifficulty() const override { return 0; }
    float GetPlayerFloat(const char*, float fallback) const override { return fallback; }
    const char* GetPendingAreaName() const override { return ""; }
    void ShowLoadingScreen(bool) override {}
    void HideMouseCursor() override {}
    void PlayCue(int, int) override {}
    void StopCue(int, int) override {}
    void StopSoundCategory(int) override {}
    void StopMovie() override {}
    void FadeInCurrentCamera() override {}
    void ResetCameraZoom() override {}
    void SwitchCamera(XSceneObject*) override {}
    void DeleteAmmunitionInFlight() override {}
    void ForgetCombatZone() override {}
    void ResetAI() override {}
    bool IsObjectDestroyed(const XPlacedObjectMesh& object) const override { return !object.HasDestructibles(); }
    // As the engine's host answers it.
    int CountStandingObjects(const TArray<XPlacedObjectMesh*>& objects) const override
    {
        int standing = 0;
        for (const XPlacedObjectMesh* object : objects)
            standing += object->HasDestructibles();
        return standing;
    }
    bool IsNetworkHost() const override { return false; }
    int GetHostConnection() const override { return -1; }
    bool SendToAll(NetworkMessage&) override { return false; }
    void HandleObjectMessage(NetworkMessage&, int) override {}
    void AddNetworkedPlayer(int) override {}
    void RemovePeerObjects(int) override {}
};

class AreaGameMgr : public XGameMgrWin32 {
public:
    XArea* area = nullptr;
    XArea* GetCurrentArea() const override { return area; }
    void AddLevelCritical(XPlacedObjectMesh* object) { m_levelCritical.Add(object); }
};

struct World {
    XObjectRegistry::Scope registry;
    XEngineClocks clocks;
    XArea area;
    std::vector<XPlacedItem*> criticalItems;
    std::vector<std::unique_ptr<XPlacedObjectMesh>> objects;
    DestroyedFlags host;
    AreaGameMgr mgr;

    World()
    {
        RegisterObjectModelTypes();
        RegisterSceneTypes();
        g_pEngineClocks = &clocks;
        for (int i = 0; i < kItems; ++i) {
            auto* item = new XPlacedItem;
            // Every tenth item is level-critical, and all of them are collected.
            item->SetTraitText("PlacedItem.Level Critical", i % 10 == 0 ? "true" : "false");
            area.GetObjects().AddChild(item);
            if (i % 10 == 0)
                criticalItems.push_back(item);
        }
        for (int i = 0; i < kCriticalObjects; ++i) {
            objects.emplace_back(new XPlacedObjectMesh);
            mgr.AddLevelCritical(objects.back().get());
        }
        mgr.area = &area;
        mgr.SetFlowHost(&host);
    }
    ~World() { g_pEngineClocks = nullptr; }
};

void LevelComplete(benchmark::State& state)
{
    World world;
    for (auto _ : state)
        benchmark::DoNotOptimize(world.mgr.IsLevelComplete());
}

void PlainLoop(benchmark::State& state)
{
    World world;
    const std::vector<XPlacedItem*>& items = world.criticalItems;
    const std::vector<std::unique_ptr<XPlacedObjectMesh>>& objects = world.objects;
    for (auto _ : state) {
        int openItems = 0;
        for (const XPlacedItem* item : items)
            openItems += item->XSceneObject::IsVisible() && !item->IsCollected();
        int openObjects = 0;
        for (const auto& object : objects)
            openObjects += object->HasDestructibles();
        benchmark::DoNotOptimize(openItems);
        benchmark::DoNotOptimize(openObjects);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(LevelComplete)->Name("level_complete/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoop)->Name("level_complete/baseline")->Unit(benchmark::kMicrosecond);

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
