/*
 * Numbers scene events from one file-wide counter, and turns an event's sender and object into
 * handles while it is queued, then back into pointers when it is delivered.
 */
#include "objects/XSceneEvent.h"

namespace {

int32_t g_lastSerial = 0;

}  // namespace

XSceneEvent::XSceneEvent(int32_t message, XSceneObject* sender, void* argument, bool value,
                         XSceneObject* object, float delay, int32_t targetState)
    : message(message),
      targetState(targetState),
      sender(sender),
      object(object),
      argument(argument),
      value(value),
      delay(delay),
      // Unsigned, so that the counter wraps instead of overflowing.
      serial(g_lastSerial = static_cast<int32_t>(static_cast<uint32_t>(g_lastSerial) + 1u))
{
}

XQueuedSceneEvent::XQueuedSceneEvent(const XSceneEvent& queued)
    : event(queued), sender(XObjectHandle::Of(queued.sender)), object(XObjectHandle::Of(queued.object))
{
    // The raw pointers are nulled so that only the handles speak for the two objects; the argument
    // pointer stays as given and must outlive the wait.
    event.sender = nullptr;
    event.object = nullptr;
}

XSceneEvent XQueuedSceneEvent::Resolve() const
{
    XSceneEvent delivered = event;
    delivered.sender = sender.Resolve();
    delivered.object = object.Resolve();
    return delivered;
}

int32_t XSceneEvent::PeekNextSerial()
{
    // The constructor's sum, but without storing it.
    return static_cast<int32_t>(static_cast<uint32_t>(g_lastSerial) + 1u);
}

const XString& XMessageParam::GetString(const XSceneEvent& event)
{
    static const XString empty;
    return event.argument ? *static_cast<const XString*>(event.argument) : empty;
}
