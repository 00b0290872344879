// The dock's first crate cracks and breaks apart under fire, and the barrel beside the second
// one bursts and splashes it: the sample loaded headless, stepped at fixed frames.

#include "SampleWorld.h"
#include "core/XFileBuffer.h"
#include "game/items/XInventory.h"
#include "scene/XPlacedItem.h"
#include "core/XRandom.h"
#include "objects/XObjectRegistry.h"
#include "physics/XCollidable.h"
#include "physics/XSceneGraph.h"
#include "scene/XAreaBase.h"
#include "scene/XDestructible.h"
#include "scene/XPlacedObjectMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

XPlacedObjectMesh* Mesh(XAreaBase& area, const char* name)
{
    return XCast<XPlacedObjectMesh>(area.FindObject(name, 0, TypeId::XPlacedObjectMesh));
}

const XDestructible& FirstDestructible(const XPlacedObjectMesh& mesh)
{
    return *mesh.GetDestructibles().GetHead()->value;
}

std::vector<XPlacedObjectMesh*> Gibs(XAreaBase& area)
{
    std::vector<XPlacedObjectMesh*> gibs;
    for (const auto& child : area.GetSpawnContainer().GetChildren()) {
        auto* mesh = XCast<XPlacedObjectMesh>(child.Get());
        if (mesh && std::string(mesh->GetModelName()) == "gib")
            gibs.push_back(mesh);
    }
    return gibs;
}

// The sample's built inventory, published while it lives.
struct SampleInventory {
    SampleInventory()
    {
        RegisterObjectModelTypes();
        RegisterItemTypes();
        std::ifstream in(std::string(QDV_SAMPLE_DIR) + "/loose/media/PC/scene/Inventory.bin", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        XFileBuffer stream;
        stream.OpenMemory(bytes.data(), bytes.size());
        stream.SetFileName("Inventory.bin");
        loaded = inventory.Load(stream);
        previous = g_pInventory;
        g_pInventory = &inventory;
    }
    ~SampleInventory() { g_pInventory = previous; }

    std::string bytes;
    XInventory inventory;
    bool loaded = false;
    XInventory* previous = nullptr;
};

TEST(SampleDestructibles, TheCrateCracksThenBreaksIntoGibsAndTheBarrelSplashesItsNeighbour)
{
    XObjectRegistry::Scope registry;
    SeedSharedRandomGenerators(1234);
    SampleInventory inventory;
    ASSERT_TRUE(inventory.loaded);
    SampleWorld world;
    ASSERT_TRUE(world.loaded);
    ASSERT_TRUE(world.Enter("Dock"));
    XAreaBase& dock = *world.Scene().FindArea("Dock");
    XPlacedObjectMesh* crate = Mesh(dock, "Crate1");
    ASSERT_NE(crate, nullptr);
    ASSERT_TRUE(crate->HasDestructibles());
    const XDestructible& health = FirstDestructible(*crate);
    const XDestructibleRule& cracked = *health.GetRules().GetHead()->value;
    const XDestructibleRule& broken = *health.GetRules().GetTail()->value;
    world.Step(2);

    // An object of the party with behaviour hears the world's broadcasts.
    auto* listener = new XPlacedObjectMesh();
    listener->SetTraitText("AI.Has Behavior", "true");
    world.Scene().GetParty().AddChild(listener);

    crate->TakeDamage(nullptr, nullptr, 30.0f);
    EXPECT_FALSE(cracked.IsSpent());
    const int queued = registry.Get().GetQueuedEventCount();
    crate->TakeDamage(nullptr, nullptr, 25.0f);   // 45 left: the crack
    EXPECT_TRUE(cracked.IsSpent());
    EXPECT_GT(registry.Get().GetQueuedEventCount(), queued);   // the tracking message reached the listeners
    EXPECT_FALSE(broken.IsSpent());
    EXPECT_TRUE(crate->IsVisible());
    world.Step(1);

    crate->TakeDamage(nullptr, nullptr, 45.0f);
    EXPECT_TRUE(broken.IsSpent());
    EXPECT_FALSE(crate->IsVisible());
    EXPECT_EQ(crate->GetCollidable(), nullptr);
    std::vector<XPlacedObjectMesh*> gibs = Gibs(dock);
    ASSERT_EQ(gibs.size(), 3u);
    // A health pickup stands where the crate stood.
    XPlacedItem* pickup = nullptr;
    for (const auto& child : dock.GetSpawnContainer().GetChildren()) {
        if (auto* item = XCast<XPlacedItem>(child.Get()); item && std::string(item->GetName()) == "Health Pack")
            pickup = item;
    }
    ASSERT_NE(pickup, nullptr);
    EXPECT_LT((pickup->GetPosition() - (crate->GetPosition() + Vec3{0.0f, 0.0f, 0.5f})).Length(), 1e-3f);

    // A ray through where the crate stood meets nothing of it.
    XSceneGraph* graph = world.Scene().GetSceneGraph();
    ASSERT_NE(graph, nullptr);
    world.Step(90);
    XRayHit hit;
    XRayFilter filter;
    const bool blocked = graph->RaycastSegmentClosest(Vec3{5.0f, -6.0f, 0.6f}, Vec3{5.0f, 10.0f, 0.6f}, filter, &hit);
    EXPECT_TRUE(!blocked || hit.m_object != crate);

    // The gibs come to rest.
    gibs = Gibs(dock);
    ASSERT_EQ(gibs.size(), 3u);
    std::vector<Vec3> before;
    for (XPlacedObjectMesh* gib : gibs) {
        ASSERT_NE(gib->GetCollidable(), nullptr);
        EXPECT_EQ(gib->GetCollidable()->GetBodyKind(), XCollidable::BODY_DYNAMIC);
        before.push_back(gib->GetPosition());
    }
    world.Step(15);
    for (size_t i = 0; i < gibs.size(); ++i) {
        // On the dock near where the crate stood, not fallen through it.
        EXPECT_GT(gibs[i]->GetPosition().z, -0.2f) << i;
        EXPECT_LT((gibs[i]->GetPosition() - crate->GetPosition()).Length(), 10.0f) << i;
        EXPECT_LT((gibs[i]->GetPosition() - before[i]).Length(), 0.05f)
            << i << ": " << before[i].x << " " << before[i].y << " " << before[i].z;
    }

    // The barrel's splash: (1 - d / range) x damage from the crate beside it.
    XPlacedObjectMesh* barrel = Mesh(dock, "Barrel");
    XPlacedObjectMesh* neighbour = Mesh(dock, "Crate2");
    ASSERT_NE(barrel, nullptr);
    ASSERT_NE(neighbour, nullptr);
    const float d = (barrel->GetPosition() - neighbour->GetPosition()).Length();
    barrel->TakeDamage(nullptr, nullptr, 20.0f);
    EXPECT_NEAR(FirstDestructible(*neighbour).GetHealth(), 100.0f - (1.0f - d / 5.0f) * 40.0f, 1e-3f);
}

}  // namespace
