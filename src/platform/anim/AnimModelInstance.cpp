/*
 * Keeps the controls that play on one model and blends them into a local pose or into root motion.
 * Controls enter through AddControl, reached from PlayControlledAnimation or a builder's End.
 * SetModelClock hands the time to the controls, so it comes before sampling, which only reads
 * their clocks. Both sampling entry points reduce to a bone range for Sample, which sums weighted
 * values in the pose's own arrays, then turns the sums into averages or rest values.
 */
#include "platform/anim/AnimModelInstance.h"

#include "platform/anim/AnimAnimation.h"
#include "platform/anim/AnimLocalPose.h"
#include "platform/anim/AnimMath.h"
#include "platform/anim/AnimModel.h"
#include "platform/anim/AnimTrackMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

AnimModelInstance::AnimModelInstance(const AnimModel& model) : m_model(model) {}

AnimModelInstance::~AnimModelInstance() = default;

const AnimSkeleton& AnimModelInstance::GetSourceSkeleton() const
{
    return m_model.skeleton;
}

void AnimModelInstance::SetModelClock(float seconds)
{
    m_clock = seconds;
    for (auto& control : m_controls)
        control->SetClock(seconds);
}

AnimControl* AnimModelInstance::PlayControlledAnimation(float startClock, const AnimAnimation& animation)
{
    int group = -1;
    if (!animation.FindTrackGroupForModel(m_model.name.c_str(), group))
        return nullptr;
    return AddControl(animation, group, startClock, nullptr, false);
}

AnimControl* AnimModelInstance::AddControl(const AnimAnimation& animation, int group, float startClock,
                                           const AnimTrackMask* mask, bool lod)
{
    m_controls.emplace_back(new AnimControl(*this, animation, group, startClock, mask, lod));
    return m_controls.back().get();
}

void AnimModelInstance::FreeControl(AnimControl* control)
{
    // Matched by address, so null or another instance's control changes nothing. Erasing destroys
    // the control and shifts the indices of later ones.
    auto it = std::find_if(m_controls.begin(), m_controls.end(), [&](const auto& c) { return c.get() == control; });
    if (it != m_controls.end())
        m_controls.erase(it);
}

void AnimModelInstance::SampleModelAnimations(int firstBone, int boneCount, AnimLocalPose& pose) const
{
    const int n = std::min(GetSourceSkeleton().GetBoneCount(), pose.GetBoneCount());
    const int first = std::max(firstBone, 0);
    const int end = anim_math::RangeEnd(first, boneCount, n);
    Sample(first, end, end, pose);
}

void AnimModelInstance::SampleModelAnimationsLOD(int firstBone, int boneCount, AnimLocalPose& pose,
                                                 float allowedError) const
{
    const int n = std::min(GetSourceSkeleton().GetBoneCount(), pose.GetBoneCount());
    const int first = std::max(firstBone, 0);
    const int end = anim_math::RangeEnd(first, boneCount, n);
    // For bones 5 to 39 and a LOD count of 20, bones 5 to 19 are blended and the others rest; a
    // count of 3 is raised to 5, so all rest.
    const int sampledEnd = std::clamp(GetSourceSkeleton().GetBoneCountForLOD(allowedError), first, end);
    Sample(first, sampledEnd, end, pose);
}

namespace {

// The curve of the kind sampled into 'key', or the rest value when the curve has no keys.
template <AnimCurveKind Kind>
inline const float* KeyOrRest(const AnimCurve* curves, const float* times, const float* values, float clock,
                              const float* rest, float* key)
{
    const AnimCurve& curve = curves[Kind];
    if (!curve.keyCount)
        return rest;
    AnimSampleKeysOf<Kind>(times + curve.firstKey, values + curve.firstValue, curve.keyCount, clock, key);
    return key;
}

template <int N>
inline void AddWeighted(float* sum, const float* value, float weight)
{
    for (int i = 0; i < N; ++i)
        sum[i] += weight * value[i];
}

} // namespace

// Bones first .. sampledEnd - 1 are blended from the controls; sampledEnd .. end - 1 take the
// rest pose.
void AnimModelInstance::Sample(int first, int sampledEnd, int end, AnimLocalPose& pose) const
{
    const AnimLocalPose& rest = GetSourceSkeleton().GetRestPose();
    float* positions = pose.Positions();
    float* orientations = pose.Orientations();
    float* scaleShears = pose.ScaleShears();
    float* weights = pose.Weights();
    const float* restPositions = rest.Positions();
    const float* restOrientations = rest.Orientations();
    const float* restScaleShears = rest.ScaleShears();

    // Controls add onto these arrays, so an earlier sampling's values must go first. Bones past
    // the blended range are overwritten with rest values below.
    std::fill(positions + first * 3, positions + sampledEnd * 3, 0.0f);
    std::fill(orientations + first * 4, orientations + sampledEnd * 4, 0.0f);
    std::fill(scaleShears + first * 9, scaleShears + sampledEnd * 9, 0.0f);
    std::fill(weights + first, weights + sampledEnd, 0.0f);

    for (const auto& control : m_controls) {
        const float controlWeight = control->GetEffectiveWeight();
        // Written as a negated test so that NaN is skipped along with zero and negative weights.
        if (!(controlWeight > 0))
            continue;
        const AnimTrackGroup& group = control->GetAnimation().GetTrackGroup(control->GetTrackGroup());
        const float* times = group.KeyTimes();
        const float* values = group.KeyValues();
        const int32_t* trackForBone = control->TrackForBone();
        const AnimTrackMask* mask = control->GetTrackMask();
        const float* maskWeights = mask ? mask->Weights() : nullptr;
        const int maskCount = mask ? mask->GetBoneCount() : 0;
        const float clock = control->GetClampedLocalClock();
        for (int b = first; b < sampledEnd; ++b) {
            const int32_t track = trackForBone[b];
            if (track < 0)
                continue;
            const float w = b < maskCount ? controlWeight * maskWeights[b] : controlWeight;
            if (!(w > 0))
                continue;
            const AnimCurve* curves = group.GetTrack(track).curves;
            // Nine floats fit the largest value, a scale-shear. The three curves can share the
            // buffer because each result is added before the next curve is sampled.
            float key[9];
            const float* p = KeyOrRest<ANIM_CURVE_POSITION>(curves, times, values, clock, restPositions + b * 3, key);
            AddWeighted<3>(positions + b * 3, p, w);
            const float* q = KeyOrRest<ANIM_CURVE_ORIENTATION>(curves, times, values, clock, restOrientations + b * 4, key);
            // The sum starts at zero, so the first control's dot product is 0 and its quaternion
            // goes in unturned. For a sum (0, 0, 0, 0.5) and q (0, 0, 0, -1) the dot is -0.5, so q
            // is added with -w and lengthens the sum instead of cancelling it.
            float* sum = orientations + b * 4;
            // Onto the side of the sum so far: q and -q are the same rotation.
            AddWeighted<4>(sum, q, (sum[0] * q[0] + sum[1] * q[1] + sum[2] * q[2] + sum[3] * q[3]) < 0 ? -w : w);
            const float* ss = KeyOrRest<ANIM_CURVE_SCALE_SHEAR>(curves, times, values, clock, restScaleShears + b * 9, key);
            AddWeighted<9>(scaleShears + b * 9, ss, w);
            weights[b] += w;
        }
    }

    uint32_t* flags = pose.Flags();
    const uint32_t* restFlags = rest.Flags();
    for (int b = first; b < end; ++b) {
        // Weights past sampledEnd were not cleared and may be stale, so the total there is taken
        // as 0, which sends those bones to the rest branch.
        const float total = b < sampledEnd ? weights[b] : 0.0f;
        float* rot = orientations + b * 4;
        const float lengthSquared = rot[0] * rot[0] + rot[1] * rot[1] + rot[2] * rot[2] + rot[3] * rot[3];
        // The length test prevents a division by zero below; a bone with a zero orientation sum
        // rests entirely, even with positive weight.
        if (!(total > 0) || !(lengthSquared > 0)) {
            std::memcpy(positions + b * 3, restPositions + b * 3, sizeof(float) * 3);
            std::memcpy(rot, restOrientations + b * 4, sizeof(float) * 4);
            std::memcpy(scaleShears + b * 9, restScaleShears + b * 9, sizeof(float) * 9);
            flags[b] = restFlags[b];
            continue;
        }
        // Positions 2 and 6 with weights 1 and 3 sum to 20 and give 5. A lone control of weight
        // 0.3 thus shows its full pose, not a mix with rest.
        const float inverse = 1.0f / total;
        float* pos = positions + b * 3;
        pos[0] *= inverse;
        pos[1] *= inverse;
        pos[2] *= inverse;
        // Orientations divide by their own length, not by the total weight, because a weighted sum
        // of differing unit quaternions is shorter than that total.
        const float scale = 1.0f / std::sqrt(lengthSquared);
        rot[0] *= scale;
        rot[1] *= scale;
        rot[2] *= scale;
        rot[3] *= scale;
        float* ss = scaleShears + b * 9;
        for (int i = 0; i < 9; ++i)
            ss[i] *= inverse;
        flags[b] = ANIM_HAS_ALL;
    }
}

void AnimModelInstance::UpdateModelMatrix(float seconds, const AnimMat4& in, AnimMat4& out) const
{
    float motion[3] = {0, 0, 0};
    float totalWeight = 0;
    for (const auto& control : m_controls) {
        const float w = control->GetEffectiveWeight();
        const float duration = control->GetLocalDuration();
        if (!(w > 0) || !(duration > 0))
            continue;
        float now = control->GetRawLocalClock();
        // Where the clock stood 'seconds' ago at the current speed; a negative speed makes the
        // cycles negative, so the motion runs backwards.
        float before = now - seconds * control->GetSpeed();
        // A loop count of 0 or less is not clamped. With duration 2 and 3 loops the end is 6: a
        // step from 5.5 to 6.5 counts as 5.5 to 6, a quarter cycle.
        if (control->GetLoopCount() > 0) {
            const float end = duration * static_cast<float>(control->GetLoopCount());
            now = std::clamp(now, 0.0f, end);
            before = std::clamp(before, 0.0f, end);
        }
        const float cycles = (now - before) / duration;
        const float* loop = control->GetAnimation().GetTrackGroup(control->GetTrackGroup()).GetLoopTranslation();
        for (int i = 0; i < 3; ++i)
            motion[i] += loop[i] * cycles * w;
        totalWeight += w;
    }
    // Up to a total of 1 the weights act as fractions: a lone control at 0.3 gives 30% of its
    // motion, while two at 1 give their average.
    if (totalWeight > 1) {
        for (float& m : motion)
            m /= totalWeight;
    }
    const AnimMat4 source = in;
    out = source;
    // Motion runs along the matrix's own axes: if row 2 is (1, 0, 0), a motion of (0, 0, 2) adds 2
    // to the translation's x.
    for (int j = 0; j < 3; ++j)
        out.m[3][j] = source.m[3][j] + motion[0] * source.m[0][j] + motion[1] * source.m[1][j] + motion[2] * source.m[2][j];
}

AnimControlBuilder::AnimControlBuilder(float startClock, const AnimAnimation& animation)
    : m_startClock(startClock), m_animation(animation)
{
}

void AnimControlBuilder::SetTrackGroupTarget(int group, AnimModelInstance& instance)
{
    if (group < 0 || group >= m_animation.GetTrackGroupCount())
        return;
    m_group = group;
    m_instance = &instance;
}

void AnimControlBuilder::SetTrackGroupLOD(int group, bool, float)
{
    // Compared with the group targeted so far, so SetTrackGroupTarget has to be called first for
    // this and the mask to take effect.
    if (group == m_group)
        m_lod = true;
}

void AnimControlBuilder::SetTrackGroupModelMask(int group, const AnimTrackMask* mask)
{
    if (group == m_group)
        m_mask = mask;
}

AnimControl* AnimControlBuilder::End()
{
    if (!m_instance)
        return nullptr;
    return m_instance->AddControl(m_animation, m_group, m_startClock, m_mask, m_lod);
}
