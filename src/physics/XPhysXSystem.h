#pragma once
// XPhysXSystem, the process-wide objects of the physics engine: the system (scenes, meshes),
// the cooking interface and the character-controller manager, with the allocator and the
// message sink they are given. The engine creates it once (XEngineGame::CreatePhysics), which
// starts it, and deletes it at teardown, which shuts it down. Scenes made from the system are
// released before that.
//
// Start-up checks every creation. When one fails the failure is traced and shown as a warning,
// what was made is shut down again, and the game runs without physics: IsAvailable answers false
// and the handles are null, which every user of them checks.
// Game thread only; reached through g_pPhysics.

#include "core/TAutoPtr.h"
#include "platform/physics/PhysSystem.h"

class PhysCooking;
class PhysControllerManager;

// The allocator handed to the physics layer: the C runtime heap, without statistics; a failed
// allocation answers null.
class MemoryAllocatorForPhysX : public PhysUserAllocator {
public:
    void* Malloc(size_t size) override;
    void* Realloc(void* block, size_t size) override;
    void Free(void* block) override;
};

// The message sink handed to the physics layer: its messages go to the diagnostic trace.
class OutputStreamForPhysX : public PhysUserOutputStream {
public:
    void ReportError(PhysErrorCode code, const char* message, const char* file, int line) override;
    PhysAssertResponse ReportAssertViolation(const char* message, const char* file, int line) override;
    void Print(const char* message) override;
};

class XPhysXSystem {
public:
    static constexpr float kDefaultSkinWidth = 0.001f;

    XPhysXSystem();   // runs Init
    virtual ~XPhysXSystem();  // runs Shutdown
    XPhysXSystem(const XPhysXSystem&) = delete;
    XPhysXSystem& operator=(const XPhysXSystem&) = delete;

    // Starts everything, after shutting down what an earlier start made; false when a part
    // could not be made (then nothing is left running).
    bool Init();
    void Shutdown();
    bool IsAvailable() const { return m_sdk != nullptr; }

    PhysSystem* GetSDK() const { return m_sdk; }
    PhysCooking* GetCooking() const { return m_cooking; }
    PhysControllerManager* GetControllerManager() const { return m_controllerManager; }

private:
    bool Fail(const char* what);

    PhysSystem* m_sdk = nullptr;
    PhysCooking* m_cooking = nullptr;
    PhysControllerManager* m_controllerManager = nullptr;
    TAutoPtr<MemoryAllocatorForPhysX> m_allocator;
    TAutoPtr<OutputStreamForPhysX> m_outputStream;
};
