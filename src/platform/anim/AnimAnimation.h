#pragma once
// AnimAnimation: a named animation (the name may be a path) of one duration, with one track
// group per model it animates. A track group is named after its model and holds one track per
// bone it moves, found by the bone's name, plus the loop translation (how far the model moves
// over one cycle: root motion) and its extended data: named arrays of three floats per bone
// ("InitialPositions", "MinPositions", "MaxPositions").
//
// A track has three key curves: position (3 floats a key), orientation (4: x, y, z, w) and
// scale-shear (9, row by row). Keys are stored uncompressed, all curves of a group in two
// shared arrays (key times, key values), each curve an offset and a count into them; times
// are seconds on the animation's local clock and never decrease. A curve is sampled by
// linear interpolation between the two keys around the time (positions and scale-shear
// component by component; orientations as the normalised linear blend of the second key
// turned onto the first one's side), holds its first key before it and its last after it.
// A curve without keys leaves that part at the bone's rest value.
//
// Read-only once built; shared by every control that plays it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AnimCurve {
    uint32_t firstKey = 0;   // index into the group's key times
    uint32_t keyCount = 0;
    uint32_t firstValue = 0; // index into the group's key values
};

enum AnimCurveKind { ANIM_CURVE_POSITION, ANIM_CURVE_ORIENTATION, ANIM_CURVE_SCALE_SHEAR, ANIM_CURVE_KINDS };

// Floats a key of each curve kind holds.
constexpr int kAnimCurveDimension[ANIM_CURVE_KINDS] = {3, 4, 9};

struct AnimTrack {
    std::string boneName;
    AnimCurve curves[ANIM_CURVE_KINDS];
};

struct AnimExtendedMember {
    std::string name;
    std::vector<float> values;   // three floats an entry
};

class AnimTrackGroup {
public:
    // building
    void SetName(const std::string& name) { m_name = name; }
    void SetLoopTranslation(float x, float y, float z);
    int AddTrack(const std::string& boneName);
    // Appends the keys of one curve of a track: 'count' times and count x dimension values.
    void SetCurve(int track, AnimCurveKind kind, const float* times, const float* values, uint32_t count);
    void AddExtendedMember(const std::string& name, const float* values, uint32_t entries);

    // queries
    const std::string& GetName() const { return m_name; }
    const float* GetLoopTranslation() const { return m_loopTranslation; }
    int GetTrackCount() const { return static_cast<int>(m_tracks.size()); }
    const AnimTrack& GetTrack(int track) const { return m_tracks[track]; }
    const float* KeyTimes() const { return m_times.data(); }
    const float* KeyValues() const { return m_values.data(); }
    size_t GetKeyTimeCount() const { return m_times.size(); }
    size_t GetKeyValueCount() const { return m_values.size(); }
    const std::vector<AnimExtendedMember>& GetExtendedData() const { return m_extended; }

    // Samples one curve at 'time' into 'out' (the curve's dimension); false, with 'out'
    // untouched, for a curve without keys.
    bool SampleCurve(const AnimCurve& curve, AnimCurveKind kind, float time, float* out) const;

private:
    friend class AnimModelFileReader;

    std::string m_name;
    float m_loopTranslation[3] = {0, 0, 0};
    std::vector<AnimTrack> m_tracks;
    std::vector<float> m_times;
    std::vector<float> m_values;
    std::vector<AnimExtendedMember> m_extended;
};

class AnimAnimation {
public:
    // building
    void SetName(const std::string& name) { m_name = name; }
    void SetDuration(float seconds) { m_duration = seconds; }
    AnimTrackGroup& AddTrackGroup(const std::string& modelName);

    const std::string& GetName() const { return m_name; }
    float GetDuration() const { return m_duration; }
    int GetTrackGroupCount() const { return static_cast<int>(m_groups.size()); }
    const AnimTrackGroup& GetTrackGroup(int group) const { return m_groups[group]; }
    AnimTrackGroup& GetTrackGroup(int group) { return m_groups[group]; }

    // The group named after the model, names compared without regard to ASCII case.
    bool FindTrackGroupForModel(const char* modelName, int& group) const;

private:
    std::string m_name;
    float m_duration = 0;
    std::vector<AnimTrackGroup> m_groups;
};

// Finds a member of a track group's extended data by exact name: its entries of three floats.
bool AnimFindMatchingMember(const AnimTrackGroup& group, const char* name, const float*& values, int& entries);

// The curve interpolation itself, on one curve's arrays: 'times' and 'values' of 'count' keys
// (at least one).
void AnimSampleKeys(const float* times, const float* values, uint32_t count, AnimCurveKind kind, float time,
                    float* out);

// The same for a kind known when compiling, inline for the sampling loop.
template <AnimCurveKind Kind>
inline void AnimSampleKeysOf(const float* times, const float* values, uint32_t count, float time, float* out)
{
    constexpr int dim = kAnimCurveDimension[Kind];
    // First key later than the time; the keys around it are next - 1 and next.
    const uint32_t next = static_cast<uint32_t>(std::upper_bound(times, times + count, time) - times);
    if (next == 0 || next == count) {
        const float* key = values + static_cast<size_t>(next == 0 ? 0 : count - 1) * dim;
        for (int i = 0; i < dim; ++i)
            out[i] = key[i];
        return;
    }
    const float t0 = times[next - 1];
    const float span = times[next] - t0;
    const float u = span > 0 ? (time - t0) / span : 0.0f;
    const float* a = values + static_cast<size_t>(next - 1) * dim;
    const float* b = a + dim;
    if constexpr (Kind != ANIM_CURVE_ORIENTATION) {
        for (int i = 0; i < dim; ++i)
            out[i] = a[i] + (b[i] - a[i]) * u;
    } else {
        const float side = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]) < 0 ? -1.0f : 1.0f;
        float lengthSquared = 0;
        for (int i = 0; i < 4; ++i) {
            out[i] = a[i] + (side * b[i] - a[i]) * u;
            lengthSquared += out[i] * out[i];
        }
        if (lengthSquared > 0) {
            const float scale = 1.0f / std::sqrt(lengthSquared);
            for (int i = 0; i < 4; ++i)
                out[i] *= scale;
        }
    }
}
