#pragma once
// A surface material of one scene, reached by index; index 0 is the scene's default material.
// Bullet has one friction coefficient: contacts take the dynamic friction, and two touching
// materials combine by averaging both friction and restitution.

#include <cstdint>

struct PhysMaterialDesc {
    float restitution = 0.0f;
    float staticFriction = 0.5f;
    float dynamicFriction = 0.5f;
};

class PhysScene;

class PhysMaterial {
public:
    uint16_t GetMaterialIndex() const { return m_index; }
    void SetRestitution(float value);
    void SetStaticFriction(float value);
    void SetDynamicFriction(float value);
    float GetRestitution() const { return m_desc.restitution; }
    float GetStaticFriction() const { return m_desc.staticFriction; }
    float GetDynamicFriction() const { return m_desc.dynamicFriction; }
    PhysMaterialDesc GetDesc() const { return m_desc; }
    void LoadFromDesc(const PhysMaterialDesc& desc);

private:
    friend class PhysScene;
    PhysMaterial(PhysScene& scene, uint16_t index, const PhysMaterialDesc& desc)
        : m_scene(scene), m_index(index), m_desc(desc) {}

    PhysScene& m_scene;
    uint16_t m_index;
    PhysMaterialDesc m_desc;
};
