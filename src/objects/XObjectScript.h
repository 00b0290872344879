#pragma once
// XObjectScript, what a scene object and the game code ask of the object's script. The scripting
// layer implements it (XScript) and makes one for an object through the script factory it
// publishes in g_pScriptFactory; with no factory published no object has a script. Handler calls
// answer true when the script had the handler and it was started. Game thread only.

#include <cstdint>

class XSceneObject;

class XObjectScript {
public:
    XObjectScript() = default;
    XObjectScript(const XObjectScript&) = delete;
    XObjectScript& operator=(const XObjectScript&) = delete;
    virtual ~XObjectScript() = default;

    // Loads the owner's script when its bundle holds one and opens its state; with no script and
    // 'closeIfMissing' set, closes. Whether the script exists.
    virtual bool Init(XSceneObject* owner, bool closeIfMissing) = 0;
    // Closes the coroutine and the state and forgets the script.
    virtual void Close() = 0;
    // Resumes the coroutine when it waits and its resume was requested.
    virtual void Resume() = 0;
    virtual bool IsOpen() const = 0;

    // handlers: the owner (or 'object') first, then the value
    virtual bool CallHandler(const char* name) = 0;
    virtual bool CallHandlerWithObject(const char* name, XSceneObject* object) = 0;
    virtual bool CallHandlerWithNumber(const char* name, int32_t value) = 0;
    virtual bool CallHandlerWithBool(const char* name, bool value) = 0;
    virtual bool CallHandlerWithString(const char* name, const char* text) = 0;
};

// Makes the script of an object; the scripting layer publishes one.
class XScriptFactory {
public:
    virtual XObjectScript* CreateScript() = 0;

protected:
    ~XScriptFactory() = default;
};
