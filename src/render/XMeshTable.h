#pragma once
// XMeshTable, the global mesh table. The engine's start creates it; the resource manager's
// shutdown deletes it.
// Game thread only; reached through g_pMeshTable.

class XMeshTable {
public:
    XMeshTable();
    virtual ~XMeshTable();
    XMeshTable(const XMeshTable&) = delete;
    XMeshTable& operator=(const XMeshTable&) = delete;
};
