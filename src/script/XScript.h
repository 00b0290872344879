#pragma once
// XScript, the per-object script: attached to a scene object whose script is loaded from its
// script bundle and started. The scripting subsystem gives it its Lua state and coroutine;
// until then no object has a script, so starting finds nothing to load and resuming and
// closing have nothing to do. Game thread only.

#include "objects/XObjectScript.h"

class XSceneObject;

class XScript final : public XObjectScript {
public:
    XScript() = default;
    ~XScript() override { Close(); }

    void Init(XSceneObject* owner, bool start) override;
    void Close() override;
    void Resume() override;
    bool IsOpen() const override { return m_owner != nullptr; }

private:
    XSceneObject* m_owner = nullptr;   // set while a script is loaded
};
