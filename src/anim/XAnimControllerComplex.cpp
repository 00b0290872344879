/*
 * Plays requests that compete by priority, cover part of the body or blend two sequences. Play
 * first looks up the sequences and checks the mask slot, then queues what should follow, clears
 * the controls that must give way, and builds the masks before it creates the primary and the
 * optional second control. Creation, request settings and the frame update come from the base
 * class, which calls back into this Play for queued requests. The order matters: an interrupted
 * control's clock is read before removal, and masks are copied before a control takes them.
 */
#include "anim/XAnimControllerComplex.h"

#include "anim/XAnimControl.h"
#include "anim/XAnimMesh.h"
#include "anim/XAnimSequence.h"
#include "anim/XSkeleton.h"
#include "platform/anim/AnimTrackMask.h"

// Tests a range of enum values, so the order of ANIM_SEQ between the two ends matters. Fading
// controls don't count.
bool XAnimControllerComplex::IsPlayingNonIdle() const
{
    for (const XAnimControl* control : m_controls) {
        const XAnimSequence* sequence = control->GetSequence();
        if (!control->IsFading() && sequence && sequence->GetSequence() >= ANIM_SEQ_WALKS &&
            sequence->GetSequence() <= ANIM_SEQ_SHUFFLER)
            return true;
    }
    return false;
}

bool XAnimControllerComplex::Play(const XAnimArgs& request)
{
    XSkeleton* skeleton = m_mesh ? m_mesh->GetAnimSkeleton() : nullptr;
    if (!m_mesh || !m_mesh->GetAnimFile() || !skeleton)
        return false;
    XAnimSequence* sequence = m_mesh->FindAnimSequence(request.m_id);
    if (!sequence)
        return false;
    // What can make the request fail is looked at before anything changes.
    const float w = request.m_blendWeight;
    XAnimSequence* blend = w > 0.0f ? m_mesh->FindAnimSequence(request.m_blendId) : nullptr;
    if (w > 0.0f && !blend)
        return false;
    // Both values must be set for a slot mask; otherwise the request's bone group, if any, is
    // used.
    const bool slotMask = request.m_maskSlot >= 0 && request.m_maskKind >= 0;
    if (slotMask && (request.m_maskSlot >= skeleton->GetTrackMaskCount() || request.m_maskKind > 4))
        return false;

    // Unlike the base Play, the queue is emptied just for a request that waits; one that starts
    // now leaves earlier entries in place.
    if (request.m_queue && !m_controls.IsEmpty()) {
        EmptyQueue();
        m_queue.AddTail(request);
        return true;
    }
    if ((sequence->GetFlags() & XAnimSequence::kFlagQueueIdle) != 0)
        m_queue.AddTail(DefaultIdleRequest());

    const float blendTime = request.m_blendTime;
    if (request.m_priority > 0) {
        // Looked up before the loops below, which may delete this control.
        XAnimControl* interrupted = FindControlOf(m_currentSequence);
        if (request.m_resume && m_currentSequence && !m_currentSequence->Matches(request.m_id) && interrupted) {
            XAnimArgs resume = m_currentRequest;
            const float duration = interrupted->GetDuration();
            // A resume position of -1 means where the control was interrupted. Clock 1.5 of 3
            // seconds gives 0.5, which ApplyRequest later turns back into 1.5 seconds.
            resume.m_startPosition = request.m_resumePosition != -1.0f ? request.m_resumePosition
                                     : duration > 0.0f                 ? interrupted->GetClock() / duration
                                                                       : 0.0f;
            // Goes to the head so that the interrupted request comes back before an idle queued
            // above.
            m_queue.AddHead(resume);
        }
        for (int i = m_controls.GetCount() - 1; i >= 0; --i) {
            // Controls of equal priority stay. The loop runs from the end because a removal shifts
            // the later indexes.
            if (m_controls[i]->GetPriority() < request.m_priority)
                EaseOutOrRemove(i, blendTime);
        }
    }
    // A running locomotion sequence that is either half of the requested blend is kept, so its
    // control can be reused.
    if (sequence->IsLocomotion()) {
        for (int i = m_controls.GetCount() - 1; i >= 0; --i) {
            const XAnimSequence* running = m_controls[i]->GetSequence();
            if (running && running->IsLocomotion() && !running->Matches(request.m_id) &&
                !running->Matches(request.m_blendId))
                EaseOutOrRemove(i, blendTime);
        }
    }
    if (blendTime > 0.0f) {
        for (XAnimControl* control : m_controls) {
            const XAnimSequence* running = control->GetSequence();
            // A request without a sequence kind, such as one by name alone, clears everything; one
            // with a kind fades just the sequences flagged to go when done.
            if (request.m_id.m_seq == ANIM_SEQ_NONE ||
                (running && (running->GetFlags() & XAnimSequence::kFlagRemoveWhenDone) != 0))
                control->EaseOut(blendTime);
        }
    } else if (request.m_id.m_seq == ANIM_SEQ_NONE) {
        StopAll();
    }

    const int index = m_mesh->FindAnimationIndex(sequence->GetName());
    if (index < 0 || index >= GetAnimationCount())
        return false;

    AnimTrackMask* mask = nullptr;
    bool ownsMask = false;
    // A slot mask belongs to the skeleton and is shared by both controls, so neither may free it.
    if (slotMask) {
        skeleton->BuildTrackMask(request.m_maskSlot, request.m_maskKind);
        mask = skeleton->GetTrackMask(request.m_maskSlot);
    } else if (request.m_boneGroup[0] != '\0') {
        mask = skeleton->MakeBoneMask(request.m_boneGroup, true, nullptr, 0.0f, 1.0f);
        ownsMask = true;
    }
    // The blend control gets a copy of an owned mask: each control frees its own.
    AnimTrackMask* blendMask = mask;
    // The copy must be made before the primary control is created, since CreateControl frees the
    // original when it reuses a running control.
    if (ownsMask && blend) {
        blendMask = new AnimTrackMask(0.0f, mask->GetBoneCount());
        blendMask->CopyFrom(*mask);
    }

    m_currentSequence = sequence;
    m_currentRequest = request;
    XAnimControl* primary = CreateControl(sequence, index, mask, ownsMask);
    if (!primary) {
        // CreateControl has already dealt with the primary's mask; just the copy is left to free.
        if (blendMask != mask)
            XSkeleton::FreeTrackMask(blendMask);
        return false;
    }
    ApplyRequest(*primary, request, *sequence);
    if (!blend) {
        m_blendSequence = nullptr;
        return true;
    }
    // If the model lacks the blend animation, the primary plays alone and the request still
    // succeeds.
    const int blendIndex = m_mesh->FindAnimationIndex(blend->GetName());
    if (blendIndex < 0 || blendIndex >= GetAnimationCount()) {
        if (blendMask != mask)
            XSkeleton::FreeTrackMask(blendMask);
        return true;
    }
    m_blendSequence = blend;
    // blendMask differs from mask exactly when a copy was made, so the comparison serves as the
    // ownership flag.
    XAnimControl* second = CreateControl(blend, blendIndex, blendMask, blendMask != mask);
    if (!second)
        return false;
    second->SetPriority(request.m_priority);
    second->SetLoopCount(request.m_loopCount >= 0 ? request.m_loopCount : static_cast<int>(blend->GetLoopCount()));

    const float d1 = sequence->GetDuration();
    const float d2 = blend->GetDuration();
    // With d1 = 1, d2 = 2, w = 0.25 and v = 1 the cycle is 1.25 seconds. The speeds become 0.8 and
    // 1.6, and both sequences take 1.25 seconds.
    const float cycle = (1.0f - w) * d1 + w * d2;
    const float v = primary->GetSpeed();
    if (cycle > 0.0f) {
        primary->SetSpeed(v * d1 / cycle);
        second->SetSpeed(v * d2 / cycle);
    }
    primary->SetWeight(1.0f - w);
    second->SetWeight(w);
    return true;
}
