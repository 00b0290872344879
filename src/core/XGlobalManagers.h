#pragma once
// The engine's global manager pointers. Each is set when the engine creates its object and
// cleared when it destroys it; null means the manager does not exist (tests install their own).

class XMeshTable;

extern XMeshTable* g_pMeshTable;
