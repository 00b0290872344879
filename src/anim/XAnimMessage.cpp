/*
 * Implements a timed message whose fields are described by a trait table, which defaults, copying,
 * loading and saving work through.
 */
#include "anim/XAnimMessage.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"

XAnimMessage::XAnimMessage()
{
    SetTraitDefaults();
}

XAnimMessage& XAnimMessage::operator=(const XAnimMessage& other)
{
    if (this != &other)
        CopyTraitsFrom(other);
    return *this;
}

const XTraitAttributeLink& XAnimMessage::ClassTraits()
{
    using C = XAnimMessage;
    // Built once, on the first call, and linked to the base class's traits. A new field needs an
    // entry here to be part of them.
    static const TTraitTable traits{XFileObject::ClassTraits(),
        TDefaultTraitAttributes{"Trigger Time", &C::m_triggerTime, 0.0f},
        TDefaultTraitAttributes{"User Data", &C::m_userData, nullptr},
        XEnumTraitAttribute{"Message", &C::m_message, MESSAGE_STATE_NONE},
    };
    return traits.Link();
}

void XAnimMessage::Set(float triggerTime, MESSAGE_ENUM message, const char* userData)
{
    m_triggerTime = triggerTime;
    m_message = message;
    m_userData = userData ? userData : "";
}
