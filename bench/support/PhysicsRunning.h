#pragma once
// The physics system for a benchmark's scene: it starts before the scene, whose physics world
// needs it, and stops after.

#include "core/XGlobalManagers.h"
#include "physics/XPhysXSystem.h"

#include <memory>

struct PhysicsRunning {
    PhysicsRunning() : system(new XPhysXSystem()) { g_pPhysics = system.get(); }
    ~PhysicsRunning() { g_pPhysics = nullptr; }
    std::unique_ptr<XPhysXSystem> system;
};
