/*
 * Defines the storage behind the global mesh table pointer, initially null.
 */
#include "core/XGlobalManagers.h"

XMeshTable* g_pMeshTable = nullptr;
