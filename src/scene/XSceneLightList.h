#pragma once
// XSceneLightList, the lights that reach the current area. The engine creates it in its
// second creation step and deletes it at teardown.
// Game thread only; reached through g_pSceneLightList.

class XSceneLightList {
public:
    XSceneLightList();
    virtual ~XSceneLightList();
    XSceneLightList(const XSceneLightList&) = delete;
    XSceneLightList& operator=(const XSceneLightList&) = delete;
};
