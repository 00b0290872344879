#pragma once
// XSceneEvent, the unit of event dispatch between scene objects and of their delayed-event
// heaps. Every event built takes the next number of one global counter as its serial; a
// handler may overwrite that field with a result for the sender. The pointers an event carries
// are not owned. A queued event (XQueuedSceneEvent) holds its sender and object by handle, so
// that one delivered after either was destroyed carries null for it. Game thread only.

#include "core/XString.h"
#include "objects/XObjectHandle.h"
#include "objects/XSceneStates.h"

#include <cstdint>

class XSceneObject;

struct XSceneEvent {
    int32_t message = MESSAGE_STATE_NONE;
    int32_t targetState = STATE_ANY_STATE;   // STATE_ANY_STATE or the state it is meant for
    XSceneObject* sender = nullptr;
    XSceneObject* object = nullptr;          // a further object concerned
    void* argument = nullptr;                // message-specific (script events: an XString)
    bool value = false;
    float delay = 0.0f;                      // seconds when built; the due game time once queued
    int32_t serial = 0;                      // the build number, or a handler's result

    XSceneEvent() = default;
    XSceneEvent(int32_t message, XSceneObject* sender, void* argument = nullptr, bool value = false,
                XSceneObject* object = nullptr, float delay = 0.0f, int32_t targetState = STATE_ANY_STATE);

    // The serial the next event built will take.
    static int32_t PeekNextSerial();
};

// A delayed event as an object's heap keeps it: the event with its sender and object null, and
// their handles.
struct XQueuedSceneEvent {
    XSceneEvent event;
    XObjectHandle sender;
    XObjectHandle object;

    explicit XQueuedSceneEvent(const XSceneEvent& queued);
    // The event as it is delivered: sender and object resolved, null once destroyed.
    XSceneEvent Resolve() const;
};

// Access to event arguments.
struct XMessageParam {
    // The argument as the string that scripts post; an empty string for a null argument.
    static const XString& GetString(const XSceneEvent& event);
};
