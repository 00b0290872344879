#include "physics/XPhysXSystem.h"

#include "platform/physics/PhysController.h"
#include "platform/physics/PhysCooking.h"
#include "platform/physics/PhysScene.h"

#include <gtest/gtest.h>

TEST(XPhysXSystem, StartsEveryPartAndSetsTheSkinWidth)
{
    XPhysXSystem physics;
    ASSERT_TRUE(physics.IsAvailable());
    ASSERT_NE(physics.GetSDK(), nullptr);
    ASSERT_NE(physics.GetCooking(), nullptr);
    EXPECT_TRUE(physics.GetCooking()->IsInitialised());
    ASSERT_NE(physics.GetControllerManager(), nullptr);
    EXPECT_FLOAT_EQ(physics.GetSDK()->GetParameter(PhysParameter::SkinWidth), 0.001f);
}

TEST(XPhysXSystem, ShutdownReleasesTheControllerManagerWithItsControllers)
{
    XPhysXSystem physics;
    PhysScene* scene = physics.GetSDK()->CreateScene(PhysSceneDesc{});
    ASSERT_NE(scene, nullptr);
    // A controller left behind by its owner: shut-down releases it with the manager, before the
    // system takes the scene (the leak checker sees anything left).
    ASSERT_NE(physics.GetControllerManager()->CreateController(*scene, PhysCapsuleControllerDesc{}), nullptr);
    physics.Shutdown();
    EXPECT_FALSE(physics.IsAvailable());
    EXPECT_EQ(physics.GetControllerManager(), nullptr);
    EXPECT_EQ(physics.GetCooking(), nullptr);
    physics.Shutdown();  // a second shut-down does nothing
    EXPECT_TRUE(physics.Init());  // and it starts again
    EXPECT_TRUE(physics.IsAvailable());
}
