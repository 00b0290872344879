#pragma once
// XDistributedObjectManager, the manager of replicated objects (g_pDistributedObjectMgr):
// created in the engine's second creation step, its random generator seeded right after,
// deleted at teardown. Its random seed is part of the frame-state hash while it lives. The
// replication comes with the networking subsystem. Game thread only.

#include <cstdint>

class XFrameStateHash;

class XDistributedObjectManager {
public:
    XDistributedObjectManager();
    virtual ~XDistributedObjectManager();
    XDistributedObjectManager(const XDistributedObjectManager&) = delete;
    XDistributedObjectManager& operator=(const XDistributedObjectManager&) = delete;

    void SeedRandom(uint32_t seed) { m_nRandomSeed = seed; }
    uint32_t GetRandomSeed() const { return m_nRandomSeed; }

private:
    uint32_t m_nRandomSeed = 0;
    XFrameStateHash* m_pFrameStateHash;   // the one it added its state to
};
