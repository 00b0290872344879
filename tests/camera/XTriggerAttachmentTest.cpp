// Attachments of the kinds whose classes the scene creates by type id: triggers of each shape
// carrying their messages, and plane occluders whatever the occluder type says.

#include "camera/XCameraTypes.h"
#include "camera/XTrigger.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "objects/XObjectMgr.h"
#include "objects/XObjectModelTypes.h"
#include "scene/XAttachment.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XSceneTypes.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Creates scene objects from attachments on a shared owner and checks their type, their settings
// and their link to that owner. The constructor installs a clock, registers the types and puts the
// owner into a manager, in that order, because CreateOn needs the registered types and an owner
// that has a manager. Each attachment gets its name and traits first, and CreateOn then turns them
// into an object.
class AttachmentKinds : public testing::Test {
protected:
    AttachmentKinds()
    {
        // The global is shared by the whole test program, so the old pointer is kept and put back
        // in the destructor, whose body runs before m_clocks is destroyed.
        m_previousClocks = std::exchange(g_pEngineClocks, &m_clocks);
        RegisterObjectModelTypes();
        RegisterSceneTypes();
        RegisterCameraTypes();
        owner = new XPlacedObjectMesh;
        owner->SetName("Door");
        owner->SetMoveable(true);
        Mat4 at;
        // Away from the origin, so a trigger placed at its owner differs from one left at zero.
        at.SetTranslation(Vec3(4, 0, 0));
        owner->SetTransform(at, false);
        objects.AddChild(owner);
    }
    ~AttachmentKinds() override { g_pEngineClocks = m_previousClocks; }

    XEngineClocks m_clocks;
    XObjectMgr objects;
    // Lives in objects from the constructor on; the tests only borrow it.
    XPlacedObjectMesh* owner = nullptr;

private:
    XEngineClocks* m_previousClocks = nullptr;
};

TEST_F(AttachmentKinds, TriggersOfEachShapeCarryTheirMessages)
{
    const std::pair<const char*, int> shapes[] = {
        {"Sphere", TypeId::XTriggerSphere}, {"Plane", TypeId::XTriggerPlane},
        {"Cylinder", TypeId::XTriggerCylinder}, {"Cube", TypeId::XTriggerCube}};
    for (auto [shape, typeId] : shapes) {
        // A new attachment for each shape, so no trait carries over from the previous pass.
        XAttachmentTrigger attachment;
        attachment.SetAttachmentName(shape);
        ASSERT_TRUE(attachment.SetTraitText("Trigger.Type", shape));
        ASSERT_TRUE(attachment.SetTraitText("Trigger.In.Message", "MESSAGE_TRIGGER_IN"));
        ASSERT_TRUE(attachment.SetTraitText("Trigger.Out.Message", "MESSAGE_TRIGGER_OUT"));
        attachment.SetTraitText("Trigger.In.UserData", "door");
        XSceneObject* made = attachment.CreateOn(*owner);
        ASSERT_NE(made, nullptr) << shape;
        EXPECT_EQ(made->GetTypeId(), typeId) << shape;
        // The four shapes share XTrigger as their base, so one cast reaches the messages whatever
        // the shape.
        auto* trigger = XCast<XTrigger>(made);
        ASSERT_NE(trigger, nullptr);
        EXPECT_EQ(trigger->GetInMessage(), MESSAGE_TRIGGER_IN);
        EXPECT_EQ(trigger->GetOutMessage(), MESSAGE_TRIGGER_OUT);
        EXPECT_STREQ(trigger->GetName(), shape);
        // The common set-up: the owner's moveable flag, attached at the owner.
        EXPECT_TRUE(trigger->IsMoveable());
        EXPECT_EQ(trigger->GetParent(), owner);
        EXPECT_EQ(trigger->GetPosition(), (Vec3{4, 0, 0}));
    }
    // The triggers of the four passes are still attached together here. Removing them must also
    // empty the sub-manager that held them, while the owner stays in objects.
    EXPECT_EQ(owner->GetAttachedObjects().GetCount(), 4);
    owner->RemoveAttachedObjects();
    EXPECT_EQ(objects.PeekSubMgr()->GetChildCount(), 0);
}

TEST_F(AttachmentKinds, EveryOccluderTypeMakesAPlane)
{
    // The same four names as for triggers, yet here the text has no effect on the type created.
    for (const char* type : {"Sphere", "Plane", "Cylinder", "Cube"}) {
        XAttachmentOccluder attachment;
        attachment.SetAttachmentName(type);
        ASSERT_TRUE(attachment.SetTraitText("Occluder.Type", type));
        XSceneObject* made = attachment.CreateOn(*owner);
        ASSERT_NE(made, nullptr) << type;
        EXPECT_EQ(made->GetTypeId(), TypeId::XOccluderPlane) << type;
    }
}

TEST_F(AttachmentKinds, AnOwnerInNoManagerGetsNothing)
{
    // Never added to a manager, so CreateOn has nowhere to put a new object: it returns null and
    // leaves the owner's attached list empty.
    XPlacedObjectMesh loose;
    XAttachmentLocation location;
    location.SetAttachmentName("Spot");
    EXPECT_EQ(location.CreateOn(loose), nullptr);
    EXPECT_TRUE(loose.GetAttachedObjects().IsEmpty());
}

} // namespace
