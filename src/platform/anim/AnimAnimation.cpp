/*
 * Appends tracks and keys to a group's shared arrays while an animation is built, then samples
 * those keys and finds groups and extended data by name. SetCurve records where a curve's keys
 * begin; SampleCurve turns the offsets back into pointers for AnimSampleKeys, which picks the
 * interpolation for the kind. AddTrack comes first, as SetCurve takes the index it returns.
 */
#include "platform/anim/AnimAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

void AnimTrackGroup::SetLoopTranslation(float x, float y, float z)
{
    m_loopTranslation[0] = x;
    m_loopTranslation[1] = y;
    m_loopTranslation[2] = z;
}

int AnimTrackGroup::AddTrack(const std::string& boneName)
{
    m_tracks.push_back(AnimTrack{boneName, {}});
    return GetTrackCount() - 1;
}

// Both offsets are taken before the inserts, so they mark the start of the new block. With 3
// position keys already stored, an orientation curve of 2 keys gets firstKey 3 and firstValue 9
// and adds 8 floats. The inputs must not point into the group's own arrays.
void AnimTrackGroup::SetCurve(int track, AnimCurveKind kind, const float* times, const float* values, uint32_t count)
{
    AnimCurve& curve = m_tracks[track].curves[kind];
    curve.firstKey = static_cast<uint32_t>(m_times.size());
    curve.firstValue = static_cast<uint32_t>(m_values.size());
    curve.keyCount = count;
    m_times.insert(m_times.end(), times, times + count);
    m_values.insert(m_values.end(), values, values + static_cast<size_t>(count) * kAnimCurveDimension[kind]);
}

void AnimTrackGroup::AddExtendedMember(const std::string& name, const float* values, uint32_t entries)
{
    m_extended.push_back(AnimExtendedMember{name, std::vector<float>(values, values + static_cast<size_t>(entries) * 3)});
}

bool AnimTrackGroup::SampleCurve(const AnimCurve& curve, AnimCurveKind kind, float time, float* out) const
{
    if (curve.keyCount == 0)
        return false;
    AnimSampleKeys(m_times.data() + curve.firstKey, m_values.data() + curve.firstValue, curve.keyCount, kind, time,
                   out);
    return true;
}

void AnimSampleKeys(const float* times, const float* values, uint32_t count, AnimCurveKind kind, float time,
                    float* out)
{
    switch (kind) {
    case ANIM_CURVE_POSITION:
        return AnimSampleKeysOf<ANIM_CURVE_POSITION>(times, values, count, time, out);
    case ANIM_CURVE_ORIENTATION:
        return AnimSampleKeysOf<ANIM_CURVE_ORIENTATION>(times, values, count, time, out);
    default:
        return AnimSampleKeysOf<ANIM_CURVE_SCALE_SHEAR>(times, values, count, time, out);
    }
}

AnimTrackGroup& AnimAnimation::AddTrackGroup(const std::string& modelName)
{
    // The reference returned holds only until the next call, which may move the groups to a larger
    // block.
    m_groups.emplace_back();
    m_groups.back().SetName(modelName);
    return m_groups.back();
}

bool AnimAnimation::FindTrackGroupForModel(const char* modelName, int& group) const
{
    // A null name skips the loop, and without a match 'group' keeps its old value.
    for (int i = 0; modelName && i < GetTrackGroupCount(); ++i) {
        if (strcasecmp(m_groups[i].GetName().c_str(), modelName) == 0) {
            group = i;
            return true;
        }
    }
    return false;
}

bool AnimFindMatchingMember(const AnimTrackGroup& group, const char* name, const float*& values, int& entries)
{
    for (const AnimExtendedMember& member : group.GetExtendedData()) {
        if (name && member.name == name) {
            values = member.values.data();
            entries = static_cast<int>(member.values.size() / 3);
            return true;
        }
    }
    return false;
}
