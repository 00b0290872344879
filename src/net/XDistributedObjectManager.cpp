#include "net/XDistributedObjectManager.h"

#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"

namespace {

void AddFrameState(XFrameHasher& hasher, const void* context)
{
    hasher.AddU32(static_cast<const XDistributedObjectManager*>(context)->GetRandomSeed());
}

} // namespace

XDistributedObjectManager::XDistributedObjectManager() : m_pFrameStateHash(g_pFrameStateHash)
{
    if (m_pFrameStateHash)
        m_pFrameStateHash->Register("distributed objects", AddFrameState, this);
}

XDistributedObjectManager::~XDistributedObjectManager()
{
    if (m_pFrameStateHash)
        m_pFrameStateHash->Unregister(AddFrameState, this);
}
