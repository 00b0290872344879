/*
 * Checks the lifetime rules of a physics system: which descriptions it accepts, where its memory
 * comes from and what its release takes down. Each test creates its own system and ends by
 * releasing it. Controllers come from a separate manager, which is released before the system,
 * even when the scene they were made in has already gone.
 */
#include "PhysTestWorld.h"

#include "platform/physics/PhysController.h"

#include <cstdlib>

namespace {

// Realloc leaves both counters alone, since resizing a block that exists neither adds nor removes
// one, so Malloc and Free calls can still be compared one for one.
struct CountingAllocator : PhysUserAllocator {
    int allocations = 0, frees = 0;
    void* Malloc(size_t size) override
    {
        ++allocations;
        return std::malloc(size);
    }
    void* Realloc(void* block, size_t size) override { return std::realloc(block, size); }
    void Free(void* block) override
    {
        ++frees;
        std::free(block);
    }
};

}  // namespace

TEST(PhysSystem, BulletAllocatesThroughTheHookWhileASystemLives)
{
    CountingAllocator allocator;
    PhysSystemDesc desc;
    desc.allocator = &allocator;
    PhysSystem* system = PhysSystem::Create(PhysSystem::kVersion, desc);
    ASSERT_NE(system, nullptr);
    PhysScene* scene = system->CreateScene(PhysSceneDesc{});
    ASSERT_NE(scene, nullptr);
    PhysShapeDesc shape;
    PhysActorDesc actor;
    actor.shapes.push_back(shape);
    ASSERT_NE(scene->CreateActor(actor), nullptr);
    EXPECT_GT(allocator.allocations, 0);
    system->Release();
    // The scene and actor were never released by hand, so equal counts show that releasing the
    // system freed them too.
    EXPECT_EQ(allocator.allocations, allocator.frees);
}

TEST(PhysSystem, CreationChecksTheVersionAndTheDescriptions)
{
    PhysRecordingOutput output;
    PhysSystemDesc desc;
    desc.outputStream = &output;
    EXPECT_EQ(PhysSystem::Create(0x02080400, desc), nullptr);
    EXPECT_EQ(output.errors.size(), 1u);
    PhysSystem* system = PhysSystem::Create(PhysSystem::kVersion, desc);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->SetParameter(PhysParameter::SkinWidth, 0.001f));
    EXPECT_FLOAT_EQ(system->GetParameter(PhysParameter::SkinWidth), 0.001f);
    EXPECT_FALSE(system->SetParameter(PhysParameter::SkinWidth, -1.0f));
    EXPECT_FALSE(system->SetParameter(PhysParameter::Count, 1.0f));
    PhysSceneDesc bad;
    bad.maxIter = 0;
    EXPECT_EQ(system->CreateScene(bad), nullptr);
    // A refused description must leave no half-made scene in the count.
    EXPECT_EQ(system->GetSceneCount(), 0u);
    PhysScene* scene = system->CreateScene(PhysSceneDesc{});
    PhysShapeDesc tiny;
    // One zero dimension is enough to have the whole actor refused.
    tiny.dimensions = PhysVec3{0, 1, 1};
    PhysActorDesc actor;
    actor.shapes.push_back(tiny);
    EXPECT_EQ(scene->CreateActor(actor), nullptr);
    // Releasing the system takes what is left with it: scenes, actors, a controller manager's
    // controllers are released by the manager first.
    PhysControllerManager* manager = PhysControllerManager::Create(nullptr);
    ASSERT_NE(manager->CreateController(*scene, PhysCapsuleControllerDesc{}), nullptr);
    manager->Release();
    system->Release();
}

TEST(PhysSystem, ControllersOutlivingTheirSceneDoNothing)
{
    PhysSystem* system = PhysSystem::Create(PhysSystem::kVersion, PhysSystemDesc{});
    PhysScene* scene = system->CreateScene(PhysSceneDesc{});
    PhysControllerManager* manager = PhysControllerManager::Create(nullptr);
    PhysController* controller = manager->CreateController(*scene, PhysCapsuleControllerDesc{});
    ASSERT_NE(controller, nullptr);
    system->ReleaseScene(*scene);
    EXPECT_EQ(controller->GetScene(), nullptr);
    EXPECT_EQ(controller->GetActor(), nullptr);
    // A nonzero start value proves that Move writes the flags even with no scene to move in.
    uint32_t flags = 9;
    controller->Move(PhysVec3{1, 0, 0}, ~0u, 0.0f, flags);
    EXPECT_EQ(flags, 0u);
    manager->UpdateControllers();
    manager->Release();
    system->Release();
}
