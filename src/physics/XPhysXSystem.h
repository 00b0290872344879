#pragma once
// XPhysXSystem, the process-wide objects of the physics engine. The engine creates it once
// (XEngineGame::CreatePhysics) and deletes it at teardown.
// Game thread only; reached through g_pPhysics.

class XPhysXSystem {
public:
    XPhysXSystem();
    virtual ~XPhysXSystem();
    XPhysXSystem(const XPhysXSystem&) = delete;
    XPhysXSystem& operator=(const XPhysXSystem&) = delete;
};
