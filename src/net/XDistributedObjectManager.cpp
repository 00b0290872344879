#include "net/XDistributedObjectManager.h"

XDistributedObjectManager::XDistributedObjectManager() = default;

XDistributedObjectManager::~XDistributedObjectManager() = default;
