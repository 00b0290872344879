#pragma once
// XScriptTimerCallback, a script's delayed call of one of its own handlers (CreateTimer): due at
// game time + delay, it calls the handler on the owner's script. In-game-cinematic timers go when
// the intro is skipped.

#include "core/XString.h"
#include "objects/XTimerCallback.h"

class XScriptTimerCallback final : public XTimerCallback {
public:
    XScriptTimerCallback(float delay, const char* handler, bool igc);

    void Fire(XSceneObject* owner) override;
    bool IsIGC() const override { return m_igc; }
    const char* GetHandler() const { return m_handler.GetText(); }

private:
    XString m_handler;
    bool m_igc;
};
