#pragma once
// XAnimMessage, one timed message of an animation sequence: the event ("Message") that goes to
// the object playing the sequence when the sequence's local clock passes "Trigger Time"
// (seconds), with "User Data" (a cue name, a rumble strength...) as the event's string. Owned
// by its sequence. Game thread only.

#include "core/XString.h"
#include "objects/TTrait.h"
#include "objects/XFileObject.h"
#include "objects/XTraitEnums.h"

class XAnimMessage : public XFileObject {
public:
    XAnimMessage();
    XAnimMessage(const XAnimMessage& other) : XFileObject() { *this = other; }
    XAnimMessage& operator=(const XAnimMessage& other);

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Load(XFile& stream) override { LoadTraits(stream); }
    void Save(XFileBuffer& buffer) const override { SaveTraits(buffer); }

    float GetTriggerTime() const { return m_triggerTime; }
    MESSAGE_ENUM GetMessage() const { return m_message; }
    // The text the event carries; it lives as long as the message.
    XString& GetUserData() { return m_userData.Get(); }
    const XString& GetUserData() const { return m_userData.Get(); }
    void Set(float triggerTime, MESSAGE_ENUM message, const char* userData = nullptr);

private:
    XTraitFloat m_triggerTime;
    XTraitString m_userData;
    XTraitEnum<MESSAGE_ENUM> m_message;
};
