/*
 * Loads, saves and copies one animation's traits and timed messages, answers whether an id picks
 * it, and turns clock movement into posted events. The messages are heap objects held by pointer
 * in m_messages; loading, copying and destruction all clear them through RemoveAllMessages.
 * PostMessages asks MessageFires about each message and hands those that fire to Deliver, which
 * chooses between world and owner as receiver. The bone extent query stands apart: it reads limits
 * already stored in the model file and samples no pose.
 */
#include "anim/XAnimSequence.h"

#include "anim/XAnimMatch.h"
#include "anim/XAnimMesh.h"
#include "anim/XAnimWorld.h"
#include "anim/XSkeleton.h"
#include "core/XFileBuffer.h"
#include "core/XMemory.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XSceneObject.h"
#include "platform/anim/AnimModelFile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The class and kind of a sequence: a name (any letter case), else the text read as a number.
template <class Trait>
class XAnimEnumTraitAttribute : public XEnumTraitAttribute<Trait> {
public:
    using XEnumTraitAttribute<Trait>::XEnumTraitAttribute;
    using Value = typename Trait::ValueType;

    // Writes through the trait's own Set and reports the address of the stored value, whereas
    // ParseText fills a bare value that need not sit inside a trait.
    void SetText(void* owner, const char* text, const TTraitAttributes*, void*& changed) const override
    {
        Trait& member = this->Member(owner);
        member.Set(static_cast<Value>(ValueOf(text)));
        changed = &member.Get();
    }
    void ParseText(void* target, const char* text) const override
    {
        *static_cast<Value*>(target) = static_cast<Value>(ValueOf(text));
    }

private:
    int ValueOf(const char* text) const
    {
        int value = 0;
        // Names are tried first; the number is the fallback, so "12" gives 12, and text that is
        // neither a name nor starts with digits gives 0.
        if (EnumValueFromText(this->CurrentNames(), text, value))
            return value;
        return text ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0;
    }
};
template <class E, class Owner, class Default>
XAnimEnumTraitAttribute(const char*, XTraitEnum<E> Owner::*, Default) -> XAnimEnumTraitAttribute<XTraitEnum<E>>;

} // namespace

XAnimSequence::XAnimSequence()
{
    SetTraitDefaults();
}

XAnimSequence::~XAnimSequence()
{
    RemoveAllMessages();
}

const XTraitAttributeLink& XAnimSequence::ClassTraits()
{
    using C = XAnimSequence;
    // Built once, on the first call, on top of the base class's table. A trait missing from this
    // list has no default here and takes no part in loading or saving by name.
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Anim.Sequence Name", &C::m_sequenceName, nullptr},
        TDefaultTraitAttributes{"Anim.Flags", &C::m_flags, 0u},
        TDefaultTraitAttributes{"Anim.Loop Count", &C::m_loopCount, 1u},
        TDefaultTraitAttributes{"Anim.Speed", &C::m_speed, 1.0f},
        XAnimEnumTraitAttribute{"Anim.Class", &C::m_class, ANIM_CLASS_NONE},
        XAnimEnumTraitAttribute{"Anim.Seq", &C::m_seq, ANIM_SEQ_NONE},
    };
    return traits.Link();
}

void XAnimSequence::Load(XFile& stream)
{
    XFileObjectTyped::Load(stream);
    stream.ReadString(m_name);
    LoadTraits(stream);
    // Loading into a sequence that already has messages replaces them instead of adding to them.
    RemoveAllMessages();
    uint32_t count = 0;
    stream.ReadPod(count);
    // Every message record takes at least a byte: a larger count is a broken file.
    if (static_cast<int64_t>(count) > stream.Remaining())
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    for (uint32_t i = 0; i < count; ++i) {
        XAnimMessage* message = new XAnimMessage;
        // Added before it is loaded, so that if its Load throws, the array already owns the
        // message and the destructor frees it.
        m_messages.Add(message);
        message->Load(stream);
    }
    OnAllTraitsChanged();
}

void XAnimSequence::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_name);
    SaveTraits(buffer);
    buffer.Write32(static_cast<uint32_t>(m_messages.GetCount()));
    for (const XAnimMessage* message : m_messages)
        message->Save(buffer);
}

void XAnimSequence::CopyTraitsFrom(const XFileObject& source)
{
    XFileObjectTyped::CopyTraitsFrom(source);
    const XAnimSequence* other = dynamic_cast<const XAnimSequence*>(&source);
    // A source of another type has no messages to give. Copying from itself must stop here,
    // because the next step would delete the very messages to be copied.
    if (!other || other == this)
        return;
    RemoveAllMessages();
    // Each message is copied into a new object, since both sequences delete their own.
    for (const XAnimMessage* message : other->m_messages)
        m_messages.Add(new XAnimMessage(*message));
}

void XAnimSequence::GetAnimId(XAnimId& out) const
{
    out.Set(m_class, m_seq, (m_flags & kLeftHandFlag) != 0, GetSequenceName());
}

XAnimSequence* XAnimSequence::FindSelected(const XAnimId& id, XAnimSequence* const* sequences, int count)
{
    for (int i = 0; i < count; ++i) {
        // Null entries are skipped, and array order decides when several sequences fit.
        if (sequences[i] && AnimIdSelects(id, sequences[i]->GetId()))
            return sequences[i];
    }
    return nullptr;
}

bool XAnimSequence::Matches(const XAnimId& id) const
{
    return AnimIdsMatch(id, GetId());
}

bool XAnimSequence::HasRootMotion() const
{
    // The comparison with zero is exact, so even a tiny translation on one axis counts as motion.
    return m_loopCount == 0u && (m_rootMotion.x != 0.0f || m_rootMotion.y != 0.0f || m_rootMotion.z != 0.0f);
}

XAnimMessage& XAnimSequence::AddMessage(float triggerTime, MESSAGE_ENUM message, const char* userData)
{
    XAnimMessage* added = new XAnimMessage;
    added->Set(triggerTime, message, userData);
    // The array stores the pointer, so the returned reference survives later additions; it ends
    // with RemoveAllMessages, which Load and CopyTraitsFrom also call.
    m_messages.Add(added);
    return *added;
}

void XAnimSequence::RemoveAllMessages()
{
    for (XAnimMessage* message : m_messages)
        delete message;
    m_messages.RemoveAll();
}

bool XAnimSequence::MessageFires(int index, float clock, float previousClock, float startClock) const
{
    const float t = m_messages[index]->GetTriggerTime();
    // The interval is open at its start and closed at its end, so adjoining updates fire a message
    // once: with t = 0.5, the step 0.4 to 0.5 fires it and the step 0.5 to 0.6 does not. Unless
    // the loop count is 0, t must also lie after the start of playback, so a start at 0.3 keeps a
    // message at 0.2 silent.
    if (previousClock < t && t <= clock && (m_loopCount == 0u || t > startClock))
        return true;
    // With clocks from 0 up, a message at time 0 cannot pass the test above. It fires instead when
    // the clock has wrapped, as from 0.9 to 0.1, or when the previous update stood at 0.
    return t == 0.0f && (clock < previousClock || previousClock == 0.0f);
}

namespace {

void Deliver(const XAnimSequence& sequence, XSceneObject* owner, int32_t message, void* argument)
{
    // The owner is the sender on both routes. A broadcast without a world is dropped, not
    // redirected to the owner, and a direct message without an owner is dropped too.
    if ((sequence.GetFlags() & XAnimSequence::kFlagBroadcast) != 0) {
        if (XSceneObject* world = XAnimWorld::Get().world)
            BroadcastEvent(*world, message, owner, argument, false, nullptr, 0.0f);
    } else if (owner) {
        owner->PostDelayedEvent(message, owner, argument, false, nullptr, 0.0f);
    }
}

} // namespace

void XAnimSequence::PostMessages(float clock, float previousClock, float startClock, XSceneObject* owner,
                                 MESSAGE_ENUM endMessage, MESSAGE_ENUM skipped) const
{
    for (int i = 0; i < m_messages.GetCount(); ++i) {
        XAnimMessage& message = *m_messages[i];
        if (message.GetMessage() == skipped || !MessageFires(i, clock, previousClock, startClock))
            continue;
        Deliver(*this, owner, message.GetMessage(), &message.GetUserData());
    }
    // Goes out after the timed messages and is not compared with 'skipped'.
    if (endMessage != MESSAGE_STATE_NONE)
        Deliver(*this, owner, endMessage, const_cast<XAnimSequence*>(this));
}

namespace {

bool FindMember(const AnimTrackGroup& group, const char* name, int bone, Vec3& out)
{
    const float* values = nullptr;
    int entries = 0;
    if (!AnimFindMatchingMember(group, name, values, entries) || bone < 0 || bone >= entries)
        return false;
    // Three floats are packed per bone, so bone 2 reads elements 6, 7 and 8.
    out = Vec3{values[bone * 3], values[bone * 3 + 1], values[bone * 3 + 2]};
    return true;
}

float Measure(const Vec3& v, int component)
{
    switch (component) {
    case 0: return std::fabs(v.x);
    case 1: return std::fabs(v.y);
    case 2: return std::fabs(v.z);
    // The squared length is enough, because results are only compared with each other.
    default: return v.x * v.x + v.y * v.y + v.z * v.z;
    }
}

} // namespace

void XAnimSequence::GetBoneMotionExtent(Vec3& out, const XAnimMesh* mesh, int namedBone, int kind,
                                        int component) const
{
    // Cleared first, so that each early return below leaves the zero vector.
    out = Vec3{};
    const AnimFile* file = mesh ? mesh->GetAnimFile() : nullptr;
    const XSkeleton* skeleton = mesh ? mesh->GetAnimSkeleton() : nullptr;
    if (!file || !skeleton)
        return;
    const int index = file->FindAnimation(GetName());
    if (index < 0)
        return;
    const AnimAnimation& animation = file->animations[index];
    int groupIndex = -1;
    if (!animation.FindTrackGroupForModel(file->model.name.c_str(), groupIndex))
        return;
    const AnimTrackGroup& group = animation.GetTrackGroup(groupIndex);
    const int bone = skeleton->GetNamedBone(namedBone);
    Vec3 minimum, maximum, initial;
    if (bone < 0 || !FindMember(group, "MinPositions", bone, minimum) ||
        !FindMember(group, "MaxPositions", bone, maximum))
        return;
    if (kind == kExtentRange) {
        // With minimum (-1, 0, 0) and maximum (3, 0, 2) this gives (-4, 0, -2): the range comes
        // out with negative signs.
        out = minimum - maximum;
        return;
    }
    Vec3 p, q;
    if (kind == kExtentFromInitial) {
        if (!FindMember(group, "InitialPositions", bone, initial))
            return;
        // On one axis with minimum -2, initial 1 and maximum 2, p is 1 and q is 3, so q wins for
        // that component.
        p = maximum - initial;
        q = initial - minimum;
    } else if (kind == kExtentMinOrMax) {
        p = minimum;
        q = maximum;
    } else {
        return;
    }
    // The component only decides which vector wins; the whole vector is returned, and a tie goes
    // to p.
    out = Measure(q, component) > Measure(p, component) ? q : p;
}
