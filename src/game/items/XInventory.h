#pragma once
// XInventory, the item store. The engine creates it in its second creation step and deletes it at
// teardown.
// Game thread only; reached through g_pInventory.

class XInventory {
public:
    XInventory();
    virtual ~XInventory();
    XInventory(const XInventory&) = delete;
    XInventory& operator=(const XInventory&) = delete;
};
