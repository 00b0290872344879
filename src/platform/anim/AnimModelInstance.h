#pragma once
// AnimModelInstance: one model in play: its model clock and the controls that animate it.
// The instance owns its controls; FreeControl ends one, the instance's end ends the rest. The
// model (and every animation a control plays) must outlive the instance.
//
// Sampling blends every control with a positive effective weight into a local pose, bone by
// bone: a control moves the bones its track group has tracks for, with its effective weight
// times its track mask's weight for the bone (1 for bones past the mask). Positions and
// scale-shear are the weighted average; orientations the normalised weighted sum, each turned
// onto the side of the sum so far. A bone of zero total weight takes the rest pose. The LOD
// form samples only the skeleton's bone count for the allowed error and leaves the bones past
// it at rest.
//
// Root motion: UpdateModelMatrix moves a model matrix by what the controls' loop translations
// cover over the last 'seconds' of the model clock: for each control, the loop translation
// times the part of a cycle its local clock crossed (clamped to its loops), times its
// effective weight, divided by the total effective weight when that passes 1. The motion is in
// the model's own frame: the result is translation(motion) x the matrix in.
//
// Game thread only.

#include "platform/anim/AnimControl.h"
#include "platform/anim/AnimTypes.h"

#include <memory>
#include <vector>

class AnimAnimation;
class AnimLocalPose;
class AnimSkeleton;
class AnimTrackMask;
struct AnimModel;

class AnimModelInstance {
public:
    explicit AnimModelInstance(const AnimModel& model);
    ~AnimModelInstance();
    AnimModelInstance(const AnimModelInstance&) = delete;
    AnimModelInstance& operator=(const AnimModelInstance&) = delete;

    const AnimModel& GetSourceModel() const { return m_model; }
    const AnimSkeleton& GetSourceSkeleton() const;

    // clock
    void SetModelClock(float seconds);
    float GetModelClock() const { return m_clock; }

    // controls
    // Plays the animation through its track group for this model from 'startClock'; null
    // when the animation has no group for the model.
    AnimControl* PlayControlledAnimation(float startClock, const AnimAnimation& animation);
    void FreeControl(AnimControl* control);
    int GetControlCount() const { return static_cast<int>(m_controls.size()); }
    AnimControl* GetControl(int index) const { return m_controls[index].get(); }

    // sampling
    void SampleModelAnimations(int firstBone, int boneCount, AnimLocalPose& pose) const;
    void SampleModelAnimationsLOD(int firstBone, int boneCount, AnimLocalPose& pose, float allowedError) const;

    // root motion; 'in' and 'out' may be the same matrix
    void UpdateModelMatrix(float seconds, const AnimMat4& in, AnimMat4& out) const;

private:
    friend class AnimControlBuilder;
    AnimControl* AddControl(const AnimAnimation& animation, int group, float startClock, const AnimTrackMask* mask,
                            bool lod);
    void Sample(int first, int sampledEnd, int end, AnimLocalPose& pose) const;

    const AnimModel& m_model;
    float m_clock = 0;
    std::vector<std::unique_ptr<AnimControl>> m_controls;
};

// The masked start: collects what a control is made of, then makes it on End. One track
// group is targeted; End answers null when no group was targeted at an instance.
class AnimControlBuilder {
public:
    AnimControlBuilder(float startClock, const AnimAnimation& animation);

    void SetTrackGroupTarget(int group, AnimModelInstance& instance);
    // Kept on the control; LOD sampling is decided per instance by the skeleton's LOD errors.
    void SetTrackGroupLOD(int group, bool copyValuesFromAnimation, float manualScaler);
    void SetTrackGroupModelMask(int group, const AnimTrackMask* mask);
    AnimControl* End();

private:
    float m_startClock;
    const AnimAnimation& m_animation;
    int m_group = -1;
    AnimModelInstance* m_instance = nullptr;
    const AnimTrackMask* m_mask = nullptr;
    bool m_lod = false;
};
