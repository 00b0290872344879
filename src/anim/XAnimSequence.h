#pragma once
// XAnimSequence (type 145), one playable animation of a model: which animation of the model
// file it plays (its object name, often a path), how ("Anim.Speed", "Anim.Loop Count", 0 for
// ever, and "Anim.Flags"), what it is ("Anim.Class", "Anim.Seq", the left-hand flag) and the
// name requests select it by ("Anim.Sequence Name"), with its timed messages. The mesh data
// owns its sequences and writes each one's duration and root motion when it reads the model.
//
// Record: the type id, the name, the traits, then a u32 message count and each message's trait
// record. A count that cannot fit in the bytes left fails the load with the file error.
//
// Flags: bit 0 posts MESSAGE_SEQUENCE_END when a control of it completes; bit 2 queues the
// default idle after it; bit 3 broadcasts its messages to the world instead of the owner;
// bit 4 the left-hand variant; bit 5 a finished or interrupted control of it is removed (or
// faded) instead of holding its last pose.
//
// Events: a timed message goes out with the owner as sender and the message's "User Data" as
// the string argument; the end message carries the sequence itself as its argument (a scene
// event's object can only be a scene object). Both point into the mesh data, which outlives
// the frame the event is delivered in. Game thread only.

#include "anim/XAnimId.h"
#include "anim/XAnimMessage.h"
#include "core/TArray.h"
#include "core/XString.h"
#include "core/XVector.h"
#include "objects/TTrait.h"
#include "objects/XFileObjectTyped.h"
#include "objects/XTraitEnums.h"

class XAnimMesh;
class XSceneObject;

class XAnimSequence : public XFileObjectTyped {
    QDV_DECLARE_TYPE(XAnimSequence, TypeId::XAnimSequence)

public:
    static constexpr uint32_t kFlagEndMessage = 0x01;
    static constexpr uint32_t kFlagQueueIdle = 0x04;
    static constexpr uint32_t kFlagBroadcast = 0x08;
    static constexpr uint32_t kLeftHandFlag = 0x10;
    static constexpr uint32_t kFlagRemoveWhenDone = 0x20;

    // The kinds GetBoneMotionExtent measures.
    enum MotionExtent : int { kExtentFromInitial = 0, kExtentMinOrMax = 1, kExtentRange = 2 };

    XAnimSequence();
    ~XAnimSequence() override;
    XAnimSequence(const XAnimSequence&) = delete;
    XAnimSequence& operator=(const XAnimSequence&) = delete;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
    // The traits and the messages.
    void CopyTraitsFrom(const XFileObject& source) override;

    const char* GetName() const override { return m_name.GetText(); }
    void SetName(const char* name) override { m_name.Assign(name); }

    // traits
    const char* GetSequenceName() const { return m_sequenceName.Get().GetText(); }
    void SetSequenceName(const char* name) { m_sequenceName = name ? name : ""; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    uint32_t GetLoopCount() const { return m_loopCount; }
    void SetLoopCount(uint32_t count) { m_loopCount = count; }
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    ANIM_CLASS GetClass() const { return m_class; }
    ANIM_SEQ GetSequence() const { return m_seq; }
    void Set(ANIM_CLASS animClass, ANIM_SEQ seq, uint32_t flags)
    {
        m_class = animClass;
        m_seq = seq;
        m_flags = flags;
    }

    // identity
    // Class, kind, the left-hand flag and "Anim.Sequence Name" (cut to the id's 259 characters).
    void GetAnimId(XAnimId& out) const;
    XAnimId GetId() const
    {
        XAnimId id;
        GetAnimId(id);
        return id;
    }
    // The first of 'count' sequences the id selects (the selection rule); null for none.
    static XAnimSequence* FindSelected(const XAnimId& id, XAnimSequence* const* sequences, int count);
    // Whether a running sequence is the one an id asks for (the identity rule).
    bool Matches(const XAnimId& id) const;
    // Kinds 1 to 15: idle and the walking, strafing, backing and shuffling kinds.
    bool IsLocomotion() const { return m_seq >= ANIM_SEQ_IDLE && m_seq <= ANIM_SEQ_SHUFFLER; }

    // what the mesh data writes from the model
    float GetDuration() const { return m_duration; }
    void SetDuration(float seconds) { m_duration = seconds; }
    const Vec3& GetRootMotion() const { return m_rootMotion; }
    void SetRootMotion(const Vec3& motion) { m_rootMotion = motion; }
    const Vec3& GetLoopTranslation() const { return m_rootMotion; }
    void SetLoopTranslation(const Vec3& motion) { m_rootMotion = motion; }
    // Loops for ever and moves the model.
    bool HasRootMotion() const;

    // messages
    int GetMessageCount() const { return m_messages.GetCount(); }
    const XAnimMessage& GetMessage(int index) const { return *m_messages[index]; }
    XAnimMessage& AddMessage(float triggerTime, MESSAGE_ENUM message, const char* userData = nullptr);
    void RemoveAllMessages();

    // Posts the messages whose trigger time the clock passed between 'previousClock' and
    // 'clock' (local seconds; 'startClock' where playback began), then 'endMessage' when not 0,
    // to 'owner' (or to the world with flag bit 3). Messages of kind 'skipped' never go out.
    void PostMessages(float clock, float previousClock, float startClock, XSceneObject* owner,
                      MESSAGE_ENUM endMessage, MESSAGE_ENUM skipped) const;
    // Whether message 'index' fires for that interval (the rule PostMessages applies).
    bool MessageFires(int index, float clock, float previousClock, float startClock) const;

    // How a named bone moves over the animation, from the model's extended data: kind 2 the
    // range Min - Max; kinds 0 and 1 the larger by 'component' (0-2, or -1 for the length) of
    // Max - Initial and Initial - Min (kind 0) or of Min and Max (kind 1). The zero vector when
    // anything needed is missing.
    void GetBoneMotionExtent(Vec3& out, const XAnimMesh* mesh, int namedBone, int kind, int component) const;

private:
    XString m_name;
    Vec3 m_rootMotion{};
    float m_duration = 0.0f;
    TArray<XAnimMessage*> m_messages;   // owned
    XTraitString m_sequenceName;
    XTraitUInt m_flags;
    XTraitUInt m_loopCount;
    XTraitFloat m_speed;
    XTraitEnum<ANIM_CLASS> m_class;
    XTraitEnum<ANIM_SEQ> m_seq;
};
