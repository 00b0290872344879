#pragma once
// XNetworkManagerWin32, the program's network manager (g_pNetworkMgr): created by the
// engine's load, updated with the frame step every running frame. Sessions run on the base
// manager's connections. Game thread only.

#include "net/XNetworkManager.h"

class XNetworkManagerWin32 : public XNetworkManager {
public:
    explicit XNetworkManagerWin32(XNetworkTransport* transport = nullptr) : XNetworkManager(transport) {}
};
