#pragma once
// XObjectScript, what a scene object asks of its script. The scripting layer implements it
// (XScript) and attaches one to each object whose script it loads; an object without one has
// no script. Game thread only.

class XSceneObject;

class XObjectScript {
public:
    XObjectScript() = default;
    XObjectScript(const XObjectScript&) = delete;
    XObjectScript& operator=(const XObjectScript&) = delete;
    virtual ~XObjectScript() = default;

    // Loads the owner's script when it has one; with no script and 'start' set, closes.
    virtual void Init(XSceneObject* owner, bool start) = 0;
    // Closes the coroutine and the state and forgets the script.
    virtual void Close() = 0;
    // Resumes the coroutine when it waits and its resume was requested.
    virtual void Resume() = 0;
    virtual bool IsOpen() const = 0;
};
