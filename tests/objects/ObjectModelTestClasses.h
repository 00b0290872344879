#pragma once
// Scene-object classes for the object-model tests. They answer ids whose real classes are
// built by later subsystems (so that files can name them), count their live instances (so
// that a failed load can be seen to leave none) and declare members in two classes of one
// chain. XObjectModelTest registers them, and the object model's own classes, for each test
// and installs engine clocks the test can advance and a fresh object registry.

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "objects/XDestructibleModifier.h"
#include "objects/XObjectModelTypes.h"
#include "objects/XObjectMgr.h"
#include "objects/XObjectRegistry.h"
#include "objects/XTraitCollection.h"

#include "support/RecordingMessageSink.h"

#include <gtest/gtest.h>

// Declares a speed and a label; answers no id of its own.
class XTestPlaced : public XSceneObject {
public:
    XTestPlaced();
    ~XTestPlaced() override { --s_live; }

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void OnTraitChanged(void* member) override { m_changed.push_back(member); }

    XTraitFloat m_speed;
    XTraitString m_label;
    std::vector<void*> m_changed;

    static inline int s_live = 0;
};

// A placed mesh: a member of its own that its sibling declares under the same key.
class XTestMesh : public XTestPlaced {
    QDV_DECLARE_TYPE(XTestMesh, TypeId::XPlacedObjectMesh)

public:
    XTestMesh() { SetTraitDefaults(); }

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XTraitInt m_lod;
    XTraitFloat m_meshSpeed;   // "Placed.Speed" again: the most derived member answers to it
};

// A light: behaviour and an enumerated member.
class XTestLight : public XTestPlaced {
    QDV_DECLARE_TYPE(XTestLight, TypeId::XLight)

public:
    XTestLight() { SetTraitDefaults(); }

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XTraitEnum<BLEND_MODE> m_blend;
};

// A rule object: of no scene-object kind.
class XTestDamageScale : public XDestructibleModifier {
    QDV_DECLARE_TYPE(XTestDamageScale, TypeId::XDestructibleModifierDamageScale)

public:
    XDestructibleModifier* Clone() const override { return new XTestDamageScale; }
};

class XObjectModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        XRuntimeType::UnregisterAll();
        RegisterObjectModelTypes();
        XRuntimeType::Register<XTestMesh>();
        XRuntimeType::Register<XTestLight>();
        XRuntimeType::Register<XTestDamageScale>();
        m_previousClocks = g_pEngineClocks;
        g_pEngineClocks = &m_clocks;
        m_liveAtStart = XTestPlaced::s_live;
    }
    // After the fixtures built on this one have destroyed their objects.
    ~XObjectModelTest() override
    {
        g_pEngineClocks = m_previousClocks;
        EXPECT_EQ(XTestPlaced::s_live, m_liveAtStart) << "test objects outlived the test";
    }

    // The next engine update, 'seconds' of game time later.
    void NextUpdate(float seconds = 0.0f)
    {
        ++m_clocks.m_nTickCount;
        m_clocks.m_fGameTime += seconds;
    }

    // First, so that it outlives the objects of the fixtures built on this one.
    XObjectRegistry::Scope m_registry;
    XEngineClocks m_clocks;
    RecordingMessageSink m_sink;

private:
    XEngineClocks* m_previousClocks = nullptr;
    int m_liveAtStart = 0;
};
