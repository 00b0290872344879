#pragma once
// XDistributedObject, the replicated part that every actor carries: its object id and its
// registration with the distributed-object manager. Registration and the replicated variables
// come with the networking subsystem; until then nothing registers, and an actor's own part
// never does (the networked players replace Register and Unregister). Game thread only.

#include <cstdint>

class XDistributedObject {
public:
    virtual ~XDistributedObject() = default;

    uint32_t GetObjectId() const { return m_objectId; }
    void SetObjectId(uint32_t id) { m_objectId = id; }

    // True when the object joined the manager.
    virtual bool Register() { return false; }
    virtual void Unregister() {}

private:
    uint32_t m_objectId = 0;
};
