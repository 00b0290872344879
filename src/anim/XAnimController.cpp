/*
 * Turns play requests into running controls and advances them once a frame. Play resolves a
 * request to a sequence and a model animation, eases out or stops what is running, and has
 * CreateControl and ApplyRequest set up the control; a request that must wait goes into m_queue
 * instead. Update runs the controls, retires finished ones and hands the head of the queue back to
 * Play. The methods share the control list, whose indexes shift on removal, and m_currentSequence,
 * through which the time queries find their control.
 */
#include "anim/XAnimController.h"

#include "anim/XAnimControl.h"
#include "anim/XAnimMesh.h"
#include "anim/XAnimOwner.h"
#include "anim/XAnimSequence.h"
#include "anim/XSkeleton.h"
#include "platform/anim/AnimModelFile.h"
#include "platform/anim/AnimTrackMask.h"

#include <cstring>

namespace {

// A null sequence or name matches nothing, so a control without a sequence can't be found or
// stopped by name.
bool SameName(const XAnimSequence* sequence, const char* name)
{
    return sequence && name && std::strcmp(sequence->GetSequenceName(), name) == 0;
}

} // namespace

XAnimController::XAnimController(XAnimMesh* mesh, XAnimOwner* owner) : m_mesh(mesh), m_owner(owner) {}

// While this destructor runs, virtual calls reach this class's own ReleaseTrackMask even if the
// object was built as a derived controller.
XAnimController::~XAnimController()
{
    StopAll();
    EmptyQueue();
    m_mesh = nullptr;
    m_owner = nullptr;
}

XAnimArgs XAnimController::DefaultIdleRequest()
{
    XAnimArgs idle(ANIM_CLASS_MOVE, ANIM_SEQ_IDLE);
    idle.m_queue = true;
    return idle;
}

int XAnimController::GetAnimationCount() const
{
    return m_mesh ? m_mesh->GetAnimationCount() : 0;
}

// The pointer leads into the queue's own node, so it is good until that request is started or
// replaced.
const XAnimArgs* XAnimController::GetQueued(int index) const
{
    auto* node = m_queue.FindIndex(index);
    return node ? &node->value : nullptr;
}

// controls

void XAnimController::ReleaseTrackMask(XAnimControl& control)
{
    XSkeleton::FreeTrackMask(control.TakeTrackMask());
}

// The mask is released while the control still exists, and the control leaves the list before it
// is deleted. Later controls move down one index, so a forward loop must not step on after a
// removal.
void XAnimController::RemoveControlAt(int index)
{
    XAnimControl* control = m_controls[index];
    ReleaseTrackMask(*control);
    m_controls.RemoveAt(index);
    delete control;
}

// With a blend time the control stays in the list while it fades, and a later Update retires it.
void XAnimController::EaseOutOrRemove(int index, float blendTime)
{
    if (blendTime > 0.0f)
        m_controls[index]->EaseOut(blendTime);
    else
        RemoveControlAt(index);
}

XAnimControl* XAnimController::FindControlOf(const XAnimSequence* sequence) const
{
    for (XAnimControl* control : m_controls) {
        if (sequence && control->GetSequence() == sequence)
            return control;
    }
    return nullptr;
}

// Takes charge of an owned mask whatever the outcome: with a reused control the new mask is freed,
// and otherwise it goes to the new control. The caller must have checked animationIndex against
// the model file, because it is used here directly.
XAnimControl* XAnimController::CreateControl(XAnimSequence* sequence, int animationIndex, AnimTrackMask* mask,
                                             bool ownsMask)
{
    for (int i = 0; i < m_controls.GetCount(); ++i) {
        if (!SameName(m_controls[i]->GetSequence(), sequence->GetSequenceName()))
            continue;
        if (!m_controls[i]->IsComplete() && !m_controls[i]->IsFading()) {
            if (ownsMask)
                XSkeleton::FreeTrackMask(mask);
            return m_controls[i];
        }
        // The old control goes at once, without a fade, which keeps at most one control per
        // sequence name.
        RemoveControlAt(i);
        break;
    }
    const AnimFile* file = m_mesh->GetAnimFile();
    XAnimControl* control = new XAnimControl;
    if (!file || !control->Begin(m_owner, sequence, m_mesh->GetAnimInstance(), file->animations[animationIndex], mask,
                                 ownsMask)) {
        delete control;   // frees an owned mask with it
        // Without a file Begin was not called, so the control never received the mask and can't
        // free it.
        if (!file && ownsMask)
            XSkeleton::FreeTrackMask(mask);
        return nullptr;
    }
    m_controls.Add(control);
    return control;
}

// Negative speed and loop count mean the sequence's own values. With request speed -1, sequence
// speed 1.5 and factor 0.5 the control runs at 0.75. The start position is a fraction of the
// duration: 0.25 of a 2 second sequence sets the clock to 0.5.
void XAnimController::ApplyRequest(XAnimControl& control, const XAnimArgs& request, const XAnimSequence& sequence)
{
    control.SetSpeed((request.m_speed >= 0.0f ? request.m_speed : sequence.GetSpeed()) * m_speedFactor);
    if (request.m_speedJitter > 0.0f)
        control.SetJitter(request.m_speedJitter);
    control.SetLoopCount(request.m_loopCount >= 0 ? request.m_loopCount : static_cast<int>(sequence.GetLoopCount()));
    if (request.m_blendTime > 0.0f)
        control.EaseIn(request.m_blendTime, request.m_easeIn);
    control.SetPriority(request.m_priority);
    if (request.m_startPosition > 0.0f)
        control.SetClock(request.m_startPosition * sequence.GetDuration());
}

// the frame

void XAnimController::Update()
{
    // Set from the list as it stands before this frame's removals.
    if (m_mesh)
        m_mesh->SetAnimating(!m_controls.IsEmpty());
    bool fadeBegan = false;
    for (int i = 0; i < m_controls.GetCount();) {
        XAnimControl& control = *m_controls[i];
        const bool finishedBefore = control.Update();
        const bool removable = control.GetSequence() &&
                               (control.GetSequence()->GetFlags() & XAnimSequence::kFlagRemoveWhenDone) != 0;
        if (finishedBefore && (removable || control.IsFading() || !m_queue.IsEmpty())) {
            const float next = m_queue.IsEmpty() ? 0.0f : m_queue.GetHead()->value.m_blendTime;
            // If the waiting request blends over 0.3 seconds, the finished control fades over the
            // same 0.3 and the request starts in this very frame; with no blend time the control
            // is removed first.
            if (next > 0.0f) {
                control.EaseOut(next);
                fadeBegan = true;
            } else {
                RemoveControlAt(i);
                // The next control has moved into slot i, so the index stays.
                continue;
            }
        }
        ++i;
    }
    if (!m_queue.IsEmpty() && (m_controls.IsEmpty() || fadeBegan)) {
        // Copied by value because the node is removed before Play runs, and Play may change the
        // queue itself.
        XAnimArgs next = m_queue.GetHead()->value;
        m_queue.RemoveNode(m_queue.GetHead());
        // With the flag still set, Play would put the request back in the queue while the old
        // control is fading.
        next.m_queue = false;
        Play(next);
    }
    if (!m_owner || !m_mesh)
        return;
    // Out of view just the sampling is skipped; the controls above were still updated, so their
    // timing and messages go on.
    if (m_owner->AlwaysAnimates() || m_owner->IsAnimInView()) {
        if (XSkeleton* skeleton = m_mesh->GetAnimSkeleton())
            skeleton->SampleAnimations();
    }
}

// playing

bool XAnimController::Play(const XAnimArgs& request)
{
    if (!m_mesh || !m_mesh->GetAnimFile())
        return false;
    XAnimSequence* sequence = m_mesh->FindAnimSequence(request.m_id);
    if (!sequence)
        return false;
    // A request whose sequence exists replaces whatever was waiting; one that isn't found leaves
    // the queue alone.
    EmptyQueue();
    if (request.m_queue && !m_controls.IsEmpty()) {
        m_queue.AddTail(request);
        return true;
    }
    // The waiting idle also makes Update retire this sequence when it finishes, even without the
    // remove flag.
    if ((sequence->GetFlags() & XAnimSequence::kFlagQueueIdle) != 0) {
        XAnimArgs idle = DefaultIdleRequest();
        idle.SetBlend(0.1f, true);
        m_queue.AddTail(idle);
    }
    // A blend time takes precedence over m_stopOthers. With neither, the running controls carry on
    // beside the new one.
    if (request.m_blendTime > 0.0f) {
        for (XAnimControl* control : m_controls)
            control->EaseOut(request.m_blendTime);
    } else if (request.m_stopOthers) {
        StopAll();
    }
    const int index = m_mesh->FindAnimationIndex(sequence->GetName());
    // CreateControl indexes the file's animations without a check of its own, so a bad index has
    // to be stopped here.
    if (index < 0 || index >= GetAnimationCount())
        return false;
    m_currentRequest = request;
    m_currentSequence = sequence;
    AnimTrackMask* mask = nullptr;
    XSkeleton* skeleton = m_mesh->GetAnimSkeleton();
    if (request.m_boneGroup[0] != '\0' && skeleton)
        mask = skeleton->MakeBoneMask(request.m_boneGroup, request.m_boneGroupUpward, nullptr, 0.0f, 1.0f);
    // A mask made here belongs to the request, so ownership follows from whether there is one.
    XAnimControl* control = CreateControl(sequence, index, mask, mask != nullptr);
    if (!control)
        return false;
    ApplyRequest(*control, request, *sequence);
    return true;
}

// Leaves the queue alone: a waiting request finds no controls at the next Update and starts then.
void XAnimController::StopAll()
{
    while (!m_controls.IsEmpty())
        RemoveControlAt(m_controls.GetCount() - 1);
    m_currentSequence = nullptr;
    m_blendSequence = nullptr;
}

void XAnimController::StopByName(const char* name)
{
    for (int i = m_controls.GetCount() - 1; i >= 0; --i) {
        if (SameName(m_controls[i]->GetSequence(), name))
            RemoveControlAt(i);
    }
}

void XAnimController::StopAnimId(const XAnimId& id)
{
    const XAnimSequence* sequence = m_mesh ? m_mesh->FindAnimSequence(id) : nullptr;
    for (int i = m_controls.GetCount() - 1; i >= 0; --i) {
        if (sequence && m_controls[i]->GetSequence() == sequence)
            RemoveControlAt(i);
    }
}

void XAnimController::StopSequence(ANIM_SEQ kind)
{
    for (int i = m_controls.GetCount() - 1; i >= 0; --i) {
        if (m_controls[i]->GetSequence() && m_controls[i]->GetSequence()->GetSequence() == kind)
            RemoveControlAt(i);
    }
}

// Paused controls stay in the list, so queued requests still wait for them. m_speedFactor is
// untouched, and a request played meanwhile starts at its usual speed.
void XAnimController::PauseAll(bool pause)
{
    for (XAnimControl* control : m_controls)
        control->SetSpeed(pause ? 0.0f : 1.0f);
}

void XAnimController::SetSpeedFactor(float factor)
{
    m_speedFactor = factor;
    for (XAnimControl* control : m_controls)
        control->SetSpeed(factor);
}

// A null name matches no control, so the change then applies to all of them.
void XAnimController::PauseOthers(const char* name, bool pause)
{
    for (XAnimControl* control : m_controls) {
        if (!SameName(control->GetSequence(), name))
            control->SetSpeed(pause ? 0.0f : 1.0f);
    }
}

XAnimControl* XAnimController::FindControlByName(const char* name) const
{
    for (XAnimControl* control : m_controls) {
        if (SameName(control->GetSequence(), name))
            return control;
    }
    return nullptr;
}

// The index is written on success and otherwise left as the caller set it.
XAnimControl* XAnimController::FindControlByKind(ANIM_SEQ kind, int* index) const
{
    for (int i = 0; i < m_controls.GetCount(); ++i) {
        const XAnimSequence* sequence = m_controls[i]->GetSequence();
        if (sequence && sequence->GetSequence() == kind) {
            if (index)
                *index = i;
            return m_controls[i];
        }
    }
    return nullptr;
}

// the current sequence's control

void XAnimController::SetSequenceTime(float seconds)
{
    if (XAnimControl* control = FindControlOf(m_currentSequence))
        control->SetClock(seconds);
}

void XAnimController::JumpToEnd()
{
    if (XAnimControl* control = FindControlOf(m_currentSequence))
        control->SetClockToEnd();
}

// Returns 0 when the current sequence has no control, which can't be told apart from a clock at
// its start.
float XAnimController::GetSequenceTime() const
{
    const XAnimControl* control = FindControlOf(m_currentSequence);
    return control ? control->GetClock() : 0.0f;
}

float XAnimController::GetTimeLeft() const
{
    const XAnimControl* control = FindControlOf(m_currentSequence);
    return control ? control->GetDurationLeft() : 0.0f;
}

// Progress over all loops, or within the current cycle when the loop count is 0, which also avoids
// dividing by zero. Clock 0.5 of 2 seconds in loop index 1 of 4 gives (0.25 + 1) / 4 = 0.3125.
float XAnimController::GetProgress() const
{
    const XAnimControl* control = FindControlOf(m_currentSequence);
    if (!control || control->GetDuration() <= 0.0f)
        return 0.0f;
    const float cycle = control->GetClock() / control->GetDuration();
    if (control->GetLoopCount() == 0)
        return cycle;
    return (cycle + static_cast<float>(control->GetLoopIndex())) / static_cast<float>(control->GetLoopCount());
}
