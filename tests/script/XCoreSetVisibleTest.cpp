// SetVisible called from Lua: a fade time fades a lit placed object; an object that cannot fade
// switches at once, and what is attached to it follows.

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "objects/XObjectMgr.h"
#include "objects/XObjectRegistry.h"
#include "scene/XCollisionObject.h"
#include "scene/XPlacedObjectLit.h"
#include "script/XCoreScriptFunctions.h"
#include "support/ScriptCallState.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

class CoreSetVisible : public ::testing::Test {
protected:
    CoreSetVisible()
    {
        m_saved = std::exchange(g_pEngineClocks, &clocks);
        clocks.m_fGameTime = 10.0f;
        RegisterCoreScriptFunctions();
        lamp = new XPlacedObjectLit;
        box = new XCollisionObject;
        for (XPlacedObject* object : {static_cast<XPlacedObject*>(lamp), static_cast<XPlacedObject*>(box)}) {
            objects.AddChild(object);
            object->SetVisible(true, true);
        }
        lua.Bind("lamp", lamp);
        lua.Bind("box", box);
    }
    ~CoreSetVisible() override { g_pEngineClocks = m_saved; }
    std::string Run(const char* chunk) { return lua.Run(chunk); }

    XEngineClocks clocks;
    XObjectRegistry::Scope registry;
    XObjectMgr objects;
    XPlacedObjectLit* lamp = nullptr;
    XCollisionObject* box = nullptr;
    ScriptCallState lua;

private:
    XEngineClocks* m_saved = nullptr;
};

TEST_F(CoreSetVisible, AFadeTimeFadesALitObjectOutOverThatTime)
{
    EXPECT_EQ(Run("SetVisible(lamp, false, 2)"), "");
    EXPECT_TRUE(lamp->IsVisible()) << "still showing while it fades";
    EXPECT_TRUE(lamp->GetFadeState().IsRunning());
    EXPECT_FALSE(lamp->GetFadeState().IsFadeIn());
    EXPECT_EQ(Run("SetVisible(lamp, true)"), "");   // without a fade time: at once
    EXPECT_TRUE(lamp->IsVisible());
}

TEST_F(CoreSetVisible, AnObjectThatCannotFadeSwitchesAtOnceAndTakesWhatIsAttachedAlong)
{
    auto* child = new XPlacedObject;
    objects.AddChild(child);
    child->SetVisible(true, true);
    child->AttachTo(box, nullptr);
    EXPECT_EQ(Run("SetVisible(box, false, 1)"), "");   // no fade for a collision box
    EXPECT_FALSE(box->IsVisible());
    EXPECT_FALSE(child->IsVisible());
}

}  // namespace
