// Routing one HUD event to a screen of 500 elements with 4 behaviours each, then one frame of
// the elements' behaviour updates, against a plain loop over an array of the same (event,
// argument, order) records doing the same matching and the same per-frame delay check.

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XHudLogic.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XMenuObject.h"
#include "hud/XHudObjectMgrBase.h"
#include "objects/XObjectModelTypes.h"
#include "objects/XObjectRegistry.h"
#include "support/BaselineRatio.h"

#include <memory>
#include <vector>

namespace {

// Measures the cost of posting one event to a screen full of elements and then updating their
// behaviours. World builds the screen through the engine's classes and points the engine's globals
// at its own members, while the baseline keeps the same records in a flat array. RecordOf feeds
// both sides, so a change to the mix reaches both. The clock is set once and stands still, so each
// iteration sees the same time.
constexpr int kElements = 500;
constexpr int kBehaviors = 4;
constexpr int kPostedEvent = HUD_EVENT_CUSTOM_SCRIPT;
constexpr int kPostedArgument = 71;

int g_runs = 0;

// The count is a global, so clones of the action add to the same total as the original.
class CountingAction : public XHudAction {
    QDV_DECLARE_TYPE(CountingAction, TypeId::XHudActionVisibility)

public:
    void Execute(XSceneObject*) override { ++g_runs; }
    XHudAction* Clone() const override { return new CountingAction(); }
};

// The behaviour i of element e: a mix of events, arguments and orders, one in four matching.
struct Record {
    int event;
    int argument;
    uint32_t exclusiveOrder;
};
Record RecordOf(int element, int behavior)
{
    // Numbers the behaviours through the whole screen. For example, k = 0 gives the posted event
    // with argument 71 and no exclusive order; k = 4 gives the posted event with argument 4,
    // exclusive to order 2; k = 5 gives HUD_EVENT_EXIT with argument 0.
    const int k = element * kBehaviors + behavior;
    return Record{k % 4 == 0 ? kPostedEvent : (k % 4 == 1 ? HUD_EVENT_EXIT : HUD_EVENT_CUSTOM_CODE),
                  k % 8 == 0 ? kPostedArgument : k % 5, static_cast<uint32_t>(k % 16 == 4 ? 2 : 0)};
}

struct World {
    World()
    {
        RegisterObjectModelTypes();
        RegisterHudTypes();
        clocks.m_fRealTime = clocks.m_fGameTime = 1.0f;
        g_pEngineClocks = &clocks;
        g_pGameMgr = &gameMgr;
        g_pInterfaceMgr = &ui;
        screen.reset(new XHudObjectMgrBase());
        for (int e = 0; e < kElements; ++e) {
            auto* element = new XMenuObject();
            // The orders cycle through 0, 1 and 2; PlainLoop repeats this formula and must change
            // with it.
            element->SetOrder(e % 3);
            auto* logic = new XHudLogic();
            logic->SetGameMode(GAME_MODE_SINGLE_PLAYER);
            for (int b = 0; b < kBehaviors; ++b) {
                const Record r = RecordOf(e, b);
                auto* behavior = new XHudBehavior();
                behavior->SetHudEvent(static_cast<HUD_EVENT>(r.event));
                behavior->SetCustomEventArgument(r.argument);
                behavior->SetExclusiveToOrder(r.exclusiveOrder);
                behavior->AddAction(new CountingAction());
                logic->AddBehavior(behavior);
            }
            element->GetLogics().AddTail(TAutoPtr<XHudLogic>(logic));
            screen->AddChild(element);
        }
    }
    ~World()
    {
        // The screen goes first, while the globals and the members they point to are still in
        // place for its destructors.
        screen.reset();
        g_pInterfaceMgr = nullptr;
        g_pGameMgr = nullptr;
        g_pEngineClocks = nullptr;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    XObjectRegistry::Scope registry;
    XEngineClocks clocks;
    XGameMgrWin32 gameMgr;
    XInterfaceMgr ui;
    std::unique_ptr<XHudObjectMgrBase> screen;
};

void RouteAndUpdate(benchmark::State& state)
{
    World world;
    for (auto _ : state) {
        world.ui.PostHudEventToScreen(world.screen.get(), kPostedEvent, kPostedArgument);
        // The cast holds because World adds only XMenuObject children to this screen.
        for (const TAutoPtr<XSceneObject>& child : world.screen->GetChildren())
            static_cast<XMenuObject*>(child.Get())->UpdateBehaviors();
    }
    benchmark::DoNotOptimize(g_runs);
}

void PlainLoop(benchmark::State& state)
{
    struct Plain {
        Record record;
        int order;
        float delayStart;
    };
    std::vector<Plain> records;
    for (int e = 0; e < kElements; ++e)
        for (int b = 0; b < kBehaviors; ++b)
            records.push_back(Plain{RecordOf(e, b), e % 3, 0.0f});
    int runs = 0;
    const float now = 1.0f;
    for (auto _ : state) {
        for (Plain& p : records) {
            int argument = kPostedArgument;
            // An exclusive record is skipped unless its element has that order, and is then
            // compared with argument 0 instead of 71. Element 5 shows this: k = 20 gives exclusive
            // order 2, the element's order is 5 % 3 = 2, and the record's argument is 20 % 5 = 0,
            // so it passes.
            if (p.record.exclusiveOrder != 0) {
                if (p.record.exclusiveOrder != static_cast<uint32_t>(p.order))
                    continue;
                argument = 0;
            }
            if (p.record.event != kPostedEvent)
                continue;
            // Only events 16 to 18 compare arguments; another event would match on its number
            // alone.
            if (p.record.event >= 16 && p.record.event <= 18 && argument != p.record.argument)
                continue;
            ++runs;
        }
        for (Plain& p : records) {
            // Every delayStart is 0, so this adds no runs; the pass is there for the cost of the
            // check.
            if (p.delayStart != 0.0f && now - p.delayStart >= 0.0f)
                ++runs;
        }
        benchmark::DoNotOptimize(runs);
    }
}

BENCHMARK(RouteAndUpdate)->Name("hud_event_routing/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoop)->Name("hud_event_routing/baseline")->Unit(benchmark::kMicrosecond);

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
