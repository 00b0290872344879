#pragma once
// XAnimController, the animation player of one placed object: it plays XAnimArgs requests on
// the object's mesh object, finding the sequence, starting (or reusing) a control for it,
// blending it in and the running ones out, keeping a queue of requests that wait for the
// running ones, and once a frame updating the controls (their messages), retiring finished
// ones, starting the next queued request and having the skeleton sample the result.
//
// Rules of the simple play: a request for a sequence that is already running and not fading
// keeps its control and only applies the request again; with the queue flag it waits while
// anything runs (and starts at once otherwise); a sequence with flag bit 2 queues the default
// idle behind itself. A finished control holds its last pose until its sequence has flag bit
// 5, it is fading or a request waits; then it fades out over the next request's blend time or
// goes. Name comparisons are exact and use the sequences' "Anim.Sequence Name".
//
// The controller owns its controls and the track masks made for its requests' bone groups;
// the masks of the skeleton's slots stay the skeleton's. The mesh object and the owner must
// outlive it. Game thread only.

#include "anim/XAnimArgs.h"
#include "core/TArray.h"
#include "core/TList.h"
#include "objects/XTraitEnums.h"

class AnimTrackMask;
class XAnimControl;
class XAnimMesh;
class XAnimOwner;
class XAnimSequence;

class XAnimController {
public:
    XAnimController(XAnimMesh* mesh, XAnimOwner* owner);
    virtual ~XAnimController();
    XAnimController(const XAnimController&) = delete;
    XAnimController& operator=(const XAnimController&) = delete;

    // once a frame, from the owner's animation update
    void Update();

    // playing
    virtual bool Play(const XAnimArgs& request);
    bool PlayByName(const char* name) { return Play(XAnimArgs(name)); }
    // Removes every control (no fading); forgets the current and blend sequences.
    void StopAll();
    void StopByName(const char* name);
    void StopAnimId(const XAnimId& id);
    void StopSequence(ANIM_SEQ kind);
    void PauseAll(bool pause);
    void PauseOthers(const char* name, bool pause);
    // Every active animation plays at 'factor' (0 stops it where it is, 1 is its own rate), and
    // animations started later play at their request's rate times the factor.
    void SetSpeedFactor(float factor);
    float GetSpeedFactor() const { return m_speedFactor; }

    // queries
    int GetAnimationCount() const;
    XAnimControl* FindControlByName(const char* name) const;
    bool IsPlayingByName(const char* name) const { return FindControlByName(name) != nullptr; }
    XAnimControl* FindControlByKind(ANIM_SEQ kind, int* index = nullptr) const;
    virtual bool IsPlayingIdle(int* index = nullptr) const { return FindControlByKind(ANIM_SEQ_IDLE, index) != nullptr; }
    virtual bool IsPlayingNonIdle() const { return false; }
    virtual bool HasBlendSequence() const { return false; }
    virtual XAnimSequence* GetSequence() const { return m_currentSequence; }
    virtual XAnimSequence* GetBlendSequence() const { return m_blendSequence; }
    const XAnimArgs& GetCurrentRequest() const { return m_currentRequest; }
    int GetControlCount() const { return m_controls.GetCount(); }
    XAnimControl* GetControl(int index) const { return m_controls[index]; }
    int GetQueueCount() const { return m_queue.GetCount(); }
    const XAnimArgs* GetQueued(int index) const;

    // the current sequence's control
    void SetSequenceTime(float seconds);
    void JumpToEnd();
    float GetSequenceTime() const;
    float GetTimeLeft() const;
    float GetProgress() const;

protected:
    // Reuses the running control of the sequence (same sequence name) when it is neither
    // complete nor fading, else removes that one and begins a new control; null when the
    // start fails. An owned mask that ends up with no new control is freed here.
    virtual XAnimControl* CreateControl(XAnimSequence* sequence, int animationIndex, AnimTrackMask* mask,
                                        bool ownsMask);
    // Frees the control's track mask when the control owns it.
    virtual void ReleaseTrackMask(XAnimControl& control);
    // Speed, jitter, loops, ease-in, priority and start position from the request.
    void ApplyRequest(XAnimControl& control, const XAnimArgs& request, const XAnimSequence& sequence);
    void RemoveControlAt(int index);
    XAnimControl* FindControlOf(const XAnimSequence* sequence) const;
    void EaseOutOrRemove(int index, float blendTime);
    void EmptyQueue() { m_queue.RemoveAll(); }
    static XAnimArgs DefaultIdleRequest();

    XAnimMesh* m_mesh;
    XAnimOwner* m_owner;
    TArray<XAnimControl*> m_controls;
    XAnimSequence* m_currentSequence = nullptr;
    XAnimSequence* m_blendSequence = nullptr;
    TList<XAnimArgs> m_queue{10};
    XAnimArgs m_currentRequest;
    float m_speedFactor = 1.0f;
};
