#pragma once
// XScript, the per-object script: every scene object has one, closed until the object's script
// is loaded from its script bundle and started. The scripting subsystem gives it its Lua state
// and coroutine; until then no object has a script, so starting finds nothing to load and
// resuming and closing have nothing to do. Game thread only.

class XSceneObject;

class XScript {
public:
    XScript() = default;
    ~XScript() { Close(); }
    XScript(const XScript&) = delete;
    XScript& operator=(const XScript&) = delete;

    // Loads the owner's script when it has one; with no script and 'start' set, closes.
    void Init(XSceneObject* owner, bool start);
    // Closes the coroutine and the state and forgets the script.
    void Close();
    // Resumes the coroutine when it waits and its resume was requested.
    void Resume();

    bool IsOpen() const { return m_owner != nullptr; }

private:
    XSceneObject* m_owner = nullptr;   // set while a script is loaded
};
