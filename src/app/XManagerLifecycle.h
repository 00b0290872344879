#pragma once
// Creating and deleting the engine's managers through their global pointers, each step traced
// ("create XCameraMgr", "delete XCameraMgr"), so that a trace log shows the order in which
// the program builds and tears itself down.

#include "core/XTrace.h"

// Publishes a new object in its global pointer.
template <class T>
T* PublishManager(T*& global, T* object, const char* name)
{
    global = object;
    TraceMessage("create %s", name);
    return object;
}

// Deletes the object of a global pointer and clears it; nothing when it is null.
template <class T>
void DeleteManager(T*& global, const char* name)
{
    if (!global)
        return;
    T* object = global;
    global = nullptr;
    delete object;
    TraceMessage("delete %s", name);
}
