#pragma once
// XTimerCallback, a callback that a scene object fires once its due game time has come. The
// object owns its callbacks: it fires one at most per update and deletes it after firing, and
// deletes the ones left when it is reset, deactivated or destroyed. In-game-cinematic timers
// answer IsIGC, so that the cinematic's end can remove just them.

class XSceneObject;

class XTimerCallback {
public:
    explicit XTimerCallback(float dueTime) : m_dueTime(dueTime) {}
    virtual ~XTimerCallback() = default;
    XTimerCallback(const XTimerCallback&) = delete;
    XTimerCallback& operator=(const XTimerCallback&) = delete;

    virtual void Fire(XSceneObject* owner) = 0;
    virtual bool IsIGC() const { return false; }

    float GetDueTime() const { return m_dueTime; }

private:
    float m_dueTime;   // game seconds
};
