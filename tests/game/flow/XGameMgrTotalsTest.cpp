// What a level start counts into the player's statistics: every destructible rule's tracking
// group over the whole scene (an inactive area's too), the secrets of the kind of play being
// played (the others hidden and without their body), the score pickups of this kind of play
// (the others hidden), and the groups that hold nothing but untaken score pickups.

#include "GameFlowTestSupport.h"
#include "game/items/XItemPickup.h"
#include "game/items/XItemTypes.h"
#include "objects/XPlacedObjectGroup.h"
#include "scene/SceneTestSupport.h"
#include "scene/XPlacedItem.h"
#include "scene/XRegion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

struct PickupHost : RecordingHost {
    std::map<std::string, XItemPickupGame*> items;
    const XPickupItemInfo* FindPickupItem(const char* name) const override
    {
        const auto it = name ? items.find(name) : items.end();
        return it == items.end() ? nullptr : it->second;
    }
};

struct ChainHost : RecordingFlowHost {
    int chains = -1;
    void SetPlayerChainCount(int count) override { chains = count; }
};

class LevelTotals : public ::testing::Test {
protected:
    LevelTotals()
    {
        RegisterItemTypes();
        fixture.scene.SetHost(&pickups);
        region->SetName("Harbor");
        dock->SetName("Dock");
        pier->SetName("Pier");
        region->AddChild(dock);
        region->AddChild(pier);
        fixture.scene.GetRegions().AddChild(region);
        mgr.SetFlowHost(&host);
        mgr.SetHudLink(&hud);
        mgr.area = dock;
        for (auto [name, attackOnly] : {std::pair{"Essence", false}, std::pair{"Attack Essence", true}}) {
            auto* item = new XItemPickupGame;
            item->SetTraitText("Pickup.Type", "Score");
            item->SetTraitText("Pickup.Essence Attack Mode Only", attackOnly ? "true" : "false");
            owned.emplace_back(item);
            pickups.items[name] = item;
        }
        auto* health = new XItemPickupGame;
        health->SetTraitText("Pickup.Type", "Health");
        owned.emplace_back(health);
        pickups.items["Medkit"] = health;
    }

    // A placed mesh with one destructible of rules in these tracking groups (attack-mode flag
    // of each).
    XPlacedObjectMesh* AddMesh(XArea& area, std::initializer_list<std::pair<int, bool>> rules)
    {
        auto* mesh = new XPlacedObjectMesh;
        auto* destructible = new XDestructible;
        for (auto [group, attackMode] : rules) {
            auto* rule = new XDestructibleRule;
            rule->SetTrackingGroup(group);
            rule->SetTraitText("Tracking.Attack Mode", attackMode ? "true" : "false");
            destructible->AddRule(rule);
        }
        mesh->AddDestructible(destructible);
        area.GetObjects().AddChild(mesh);
        return mesh;
    }
    XPlacedItem* AddItem(XObjectMgr& owner, const char* item)
    {
        auto* placed = new XPlacedItem;
        placed->SetTraitText("PlacedItem.Item", item);
        owner.AddChild(placed);
        placed->Activate();
        return placed;
    }
    XPlacedObjectGroup* AddGroup(std::initializer_list<const char*> items)
    {
        auto* group = new XPlacedObjectGroup;
        dock->GetObjects().AddChild(group);
        for (const char* item : items)
            AddItem(*group, item);
        return group;
    }

    // The host and the items outlive the scene, which calls the host while it goes.
    PickupHost pickups;
    std::vector<std::unique_ptr<XItemPickupGame>> owned;
    SceneFixture fixture;
    XRegion* region = new XRegion;
    XArea* dock = new XArea;
    XArea* pier = new XArea;
    ChainHost host;
    RecordingHudLink hud;
    TestGameMgr mgr;
};

} // namespace

TEST_F(LevelTotals, DestructibleGroupsCountOverEveryAreaAndSecretsFollowTheKindOfPlay)
{
    AddMesh(*dock, {{TRACKING_GROUP_GOALS, false}, {TRACKING_GROUP_GENERIC, false}});
    AddMesh(*dock, {{TRACKING_GROUP_GOALS, true}});
    AddMesh(*pier, {{TRACKING_GROUP_TURRET, false}});   // an area not entered counts too
    AddMesh(*dock, {{-1, false}});                      // no group
    XPlacedObjectMesh* campaignSecret = AddMesh(*dock, {{TRACKING_GROUP_SECRETS, false}});
    XPlacedObjectMesh* brainSecret = AddMesh(*dock, {{TRACKING_GROUP_SECRETS, true}});

    struct Case {
        int playMode;
        XPlacedObjectMesh* hidden;
        XPlacedObjectMesh* shown;
    } const cases[] = {{0, brainSecret, campaignSecret}, {3, campaignSecret, brainSecret}};
    for (const Case& c : cases) {
        campaignSecret->SetVisible(true);
        brainSecret->SetVisible(true);
        mgr.SetPlayMode(c.playMode);
        mgr.BeginLevelState();
        const XPlayerStats& stats = host.stats;
        EXPECT_EQ(stats.trackedTotal[TRACKING_GROUP_GOALS], 2u) << c.playMode;
        EXPECT_EQ(stats.trackedTotal[TRACKING_GROUP_GENERIC], 1u) << c.playMode;
        EXPECT_EQ(stats.trackedTotal[TRACKING_GROUP_TURRET], 1u) << c.playMode;
        EXPECT_EQ(stats.trackedTotal[TRACKING_GROUP_SECRETS], 1u) << c.playMode;
        EXPECT_FALSE(c.hidden->IsVisible()) << c.playMode;
        EXPECT_TRUE(c.shown->IsVisible()) << c.playMode;
    }
}

TEST_F(LevelTotals, ScorePickupsOfThisPlayCountAndChainsAreGroupsOfUntakenScorePickupsOnly)
{
    XPlacedItem* essence = AddItem(dock->GetObjects(), "Essence");
    XPlacedItem* attackEssence = AddItem(dock->GetObjects(), "Attack Essence");
    XPlacedItem* medkit = AddItem(dock->GetObjects(), "Medkit");
    AddGroup({"Essence", "Essence"});          // a chain
    AddGroup({"Essence", "Attack Essence"});   // a chain of score pickups of both kinds
    AddGroup({"Essence", "Medkit"});           // not a chain: a health pickup in it
    AddGroup({});                              // not a chain: empty

    mgr.SetPlayMode(0);
    mgr.BeginLevelState();
    EXPECT_EQ(host.stats.essenceTotal, 5u);   // the loose one and four in groups
    EXPECT_TRUE(essence->IsVisible());
    EXPECT_FALSE(attackEssence->IsVisible());
    EXPECT_TRUE(medkit->IsVisible());
    EXPECT_EQ(host.chains, 2);

    essence->SetVisible(true);
    attackEssence->SetVisible(true);
    mgr.SetPlayMode(2);
    mgr.BeginLevelState();
    EXPECT_EQ(host.stats.essenceTotal, 2u);
    EXPECT_FALSE(essence->IsVisible());
    EXPECT_TRUE(attackEssence->IsVisible());
}
