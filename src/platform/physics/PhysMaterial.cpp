/*
 * Changes a material's values, keeping the old one when the new is negative or not finite, and
 * tells the scene by index when restitution or dynamic friction is set.
 */
#include "platform/physics/PhysMaterial.h"

#include "platform/physics/PhysScene.h"

#include <cmath>

void PhysMaterial::SetRestitution(float value)
{
    if (std::isfinite(value) && value >= 0)
        m_desc.restitution = value;
    m_scene.OnMaterialChanged(m_index);
}

void PhysMaterial::SetStaticFriction(float value)
{
    // Kept for the getters only; the scene is not told.
    if (std::isfinite(value) && value >= 0)
        m_desc.staticFriction = value;
}

void PhysMaterial::SetDynamicFriction(float value)
{
    if (std::isfinite(value) && value >= 0)
        m_desc.dynamicFriction = value;
    m_scene.OnMaterialChanged(m_index);
}

void PhysMaterial::LoadFromDesc(const PhysMaterialDesc& desc)
{
    SetStaticFriction(desc.staticFriction);
    SetDynamicFriction(desc.dynamicFriction);
    SetRestitution(desc.restitution);
}
