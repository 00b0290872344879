// An area file holding a humanoid, read as the engine reads areas: the actor's traits come
// back from the record. The file is the area-file fuzz target's seed with the dock's guard.

#include "ActorTestSupport.h"

#include "camera/XCameraTypes.h"
#include "core/XFile.h"
#include "game/actors/XActorTypes.h"
#include "game/actors/XHumanoid.h"
#include "objects/XObjectFileHeader.h"
#include "objects/XObjectModelTypes.h"
#include "scene/XArea.h"
#include "scene/XScene.h"
#include "scene/XSceneTypes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ActorAreaFileTest, TheGuardsTraitsComeBackFromTheAreaFile)
{
    ActorFixture fixture;
    RegisterObjectModelTypes();
    RegisterSceneTypes();
    RegisterCameraTypes();
    RegisterActorTypes();
    XFile file;
    ASSERT_TRUE(file.Open(QDV_FUZZ_CORPUS_DIR "/area_file/dock_guard", true, false));
    ASSERT_TRUE(ReadObjectFileHeader(file));
    std::unique_ptr<XFileObjectTyped> area(XAreaBase::CreateFromStream(file));
    auto* dock = dynamic_cast<XAreaBase*>(area.get());
    ASSERT_NE(dock, nullptr);
    auto* guard = XCast<XHumanoid>(dock->FindObject("Dock Guard", WALK_WHOLE_SCENE, TypeId::XHumanoid));
    ASSERT_NE(guard, nullptr);
    EXPECT_FLOAT_EQ(guard->GetMaxHealth(), 100.0f);
    EXPECT_FLOAT_EQ(guard->GetMaxArmor(), 10.0f);
    EXPECT_TRUE(guard->CanUsePickups());
    EXPECT_FLOAT_EQ(guard->GetPosition().x, 4.0f);
    EXPECT_FLOAT_EQ(guard->GetPosition().y, -2.0f);
}

}  // namespace
