#pragma once
// Event-handler tables: static data that maps a scene object's states, and within a state its
// messages, to member functions. A class's table chains to its base class's; dispatch
// (XSceneObject::HandleEvent) walks them from the class's own table through its bases. An entry
// names a state (STATE_ANY_STATE matches every state) and either one handler, which is offered
// every event in that state, or a sub-table of per-message handlers, consulted only for the top
// state. A handler answers true when it took the event; the first that does ends dispatch.
//
// A class that handles events declares its table in its body and defines it in its source:
//
//     // XLight.h
//     class XLight : public XPlacedObject {
//         QDV_DECLARE_EVENT_TABLE()
//         bool OnAnyState(XSceneEvent& event);
//         bool OnTriggerIn(XSceneEvent& event);
//         ...
//     };
//
//     // XLight.cpp
//     QDV_EVENT_TABLE(XLight, XPlacedObject,
//         QDV_ON_STATE(STATE_ANY_STATE, &XLight::OnAnyState),
//         QDV_ON_STATE_MESSAGES(STATE_IDLE,
//             QDV_ON_MESSAGE(MESSAGE_TRIGGER_IN, &XLight::OnTriggerIn),
//             QDV_ON_MESSAGE(MESSAGE_TRIGGER_OUT, &XLight::OnTriggerOut)))
//
// Handlers may be private. Entries keep their declaration order. A member-function pointer
// carries the adjustment from the object to the handler's class, so handlers of classes with
// several bases need nothing more.

#include "objects/XSceneEvent.h"

#include <type_traits>

class XSceneObject;

using XEventHandler = bool (XSceneObject::*)(XSceneEvent&);

struct XMessageHandlerEntry {
    XEventHandler handler = nullptr;
    int32_t message = -1;   // -1 ends a sub-table
};

struct XStateHandlerEntry {
    XEventHandler handler = nullptr;
    const XMessageHandlerEntry* messages = nullptr;   // a sub-table, or null for one handler
    int32_t state = STATE_NO_STATE;                   // STATE_NO_STATE ends a table
};

struct XEventHandlerTable {
    const XEventHandlerTable* base;
    const XStateHandlerEntry* entries;
};

// A handler of a scene-object class as an entry of a table.
template <class C>
XEventHandler EventHandler(bool (C::*handler)(XSceneEvent&))
{
    static_assert(std::is_base_of_v<XSceneObject, C>, "handlers belong to scene objects");
    return static_cast<XEventHandler>(handler);
}

#define QDV_DECLARE_EVENT_TABLE()                                                                   \
public:                                                                                            \
    static const XEventHandlerTable* ClassEventTable();                                            \
    const XEventHandlerTable* GetEventHandlerTable() const override { return ClassEventTable(); }  \
                                                                                                   \
private:

#define QDV_EVENT_TABLE(Class, Base, ...)                                                          \
    const XEventHandlerTable* Class::ClassEventTable()                                             \
    {                                                                                              \
        static const XStateHandlerEntry entries[] = {__VA_ARGS__, XStateHandlerEntry{}};           \
        static const XEventHandlerTable table{Base::ClassEventTable(), entries};                   \
        return &table;                                                                             \
    }

#define QDV_ON_STATE(state, handler) XStateHandlerEntry{EventHandler(handler), nullptr, (state)}

#define QDV_ON_STATE_MESSAGES(state, ...)                                                          \
    XStateHandlerEntry{nullptr,                                                                    \
                       [] {                                                                        \
                           static const XMessageHandlerEntry messages[] = {__VA_ARGS__,            \
                                                                           XMessageHandlerEntry{}}; \
                           return &messages[0];                                                    \
                       }(),                                                                        \
                       (state)}

#define QDV_ON_MESSAGE(message, handler) XMessageHandlerEntry{EventHandler(handler), (message)}
