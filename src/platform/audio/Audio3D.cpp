/*
 * Turns two positions and orientations into the figures for playing a sound in space. Calculate3D
 * builds the listener's axes, projects the direction to the emitter onto them, and takes the
 * emitter angle and Doppler factor from the same line. The projected direction then drives the
 * panning: the speaker table and PanAround for 4, 6 or 8 outputs, a left-right pan otherwise. No
 * state is kept between calls.
 */
#include "platform/audio/Audio3D.h"

#include <algorithm>
#include <cmath>

namespace audio {
namespace {

struct V3 {
    float x, y, z;
};
V3 Load(const float v[3]) { return {v[0], v[1], v[2]}; }
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(V3 a) { return std::sqrt(Dot(a, a)); }
V3 Scale(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 Normalise(V3 a, V3 fallback)
{
    float l = Length(a);
    return l > 1e-6f ? Scale(a, 1.0f / l) : fallback;
}

constexpr float kPi = 3.14159265f;

// Speaker directions in degrees clockwise from ahead, by output; NAN for the low-frequency one.
struct Layout {
    int outputs;
    float degrees[8];
};
const Layout kLayouts[] = {
    {4, {-45, 45, -135, 135}},
    {6, {-30, 30, 0, NAN, -110, 110}},
    {8, {-30, 30, 0, NAN, -150, 150, -90, 90}},
};

// Constant-power panning between the two speakers either side of the emitter's azimuth.
void PanAround(const Layout& layout, float azimuth, float* gains)
{
    int below = -1, above = -1;
    float belowGap = 1e9f, aboveGap = 1e9f;
    for (int i = 0; i < layout.outputs; ++i) {
        gains[i] = 0.0f;
        if (std::isnan(layout.degrees[i]))
            continue;
        const float speaker = layout.degrees[i] * kPi / 180.0f;
        // How far clockwise the speaker lies past the azimuth, and before it, in [0, 2 pi).
        float ahead = std::fmod(speaker - azimuth + 4 * kPi, 2 * kPi);
        // fmod keeps the sign of its first argument; the two added turns keep that argument
        // positive.
        float behind = std::fmod(azimuth - speaker + 4 * kPi, 2 * kPi);
        if (ahead < aboveGap) {
            aboveGap = ahead;
            above = i;
        }
        if (behind < belowGap) {
            belowGap = behind;
            below = i;
        }
    }
    if (below < 0 || above < 0)
        return;
    // With the azimuth exactly on a speaker both gaps are 0 and t would be 0 / 0, so that speaker
    // takes everything.
    if (below == above || belowGap + aboveGap <= 0.0f) {
        gains[below] = 1.0f;
        return;
    }
    // With 4 outputs and azimuth 0, the speakers at -45 and 45 have equal gaps, so t is 0.5 and
    // both gains are about 0.707; their squares add up to 1.
    const float t = belowGap / (belowGap + aboveGap);
    gains[below] = std::cos(t * 0.5f * kPi);
    gains[above] = std::sin(t * 0.5f * kPi);
}

}  // namespace

Audio3DResult Calculate3D(const Audio3DFrame& listener, const Audio3DFrame& emitter, float speedOfSound, int outputs)
{
    Audio3DResult r;
    V3 toEmitter = Sub(Load(emitter.position), Load(listener.position));
    r.distance = Length(toEmitter);

    // The listener's own axes; a front along its top (the start-up state) still gives a frame.
    V3 front = Normalise(Load(listener.front), {0, 1, 0});
    V3 right = Cross(front, Normalise(Load(listener.top), {0, 0, 1}));
    // A front parallel to top makes the cross product zero. The world axis used instead is x, or y
    // when front lies close to x, so that the second product does not vanish too.
    right = Normalise(right, std::fabs(front.x) < 0.9f ? Normalise(Cross(front, {1, 0, 0}), {1, 0, 0})
                                                       : Normalise(Cross(front, {0, 1, 0}), {1, 0, 0}));
    V3 up = Cross(right, front);

    if (r.distance > 1e-6f) {
        V3 d = Scale(toEmitter, 1.0f / r.distance);
        r.direction[0] = Dot(d, right);
        r.direction[1] = Dot(d, up);
        r.direction[2] = Dot(d, front);

        V3 emitterFront = Normalise(Load(emitter.front), {0, 0, 1});
        // Rounding can push the dot product just past 1, where acos gives NaN.
        float c = std::clamp(Dot(emitterFront, Scale(d, -1.0f)), -1.0f, 1.0f);
        r.emitterAngle = std::acos(c);

        if (speedOfSound > 0.0f) {
            // Velocities along the line from emitter to listener, kept below the speed of sound.
            V3 toListener = Scale(d, -1.0f);
            float limit = speedOfSound * 0.99f;
            float listenerSpeed = std::clamp(Dot(Load(listener.velocity), toListener), -limit, limit);
            float emitterSpeed = std::clamp(Dot(Load(emitter.velocity), toListener), -limit, limit);
            // At 340 with a still listener, an emitter approaching at 34 gives 340 / 306, about
            // 1.11. The limit keeps the divisor above zero.
            r.dopplerFactor = (speedOfSound - listenerSpeed) / (speedOfSound - emitterSpeed);
        }
    }

    for (const Layout& layout : kLayouts) {
        if (layout.outputs != outputs)
            continue;
        r.outputs = outputs;
        // Height drops out here; an emitter straight overhead gives atan2(0, 0), which is 0, and
        // pans as if ahead.
        const float azimuth = std::atan2(r.direction[0], r.direction[2]);
        PanAround(layout, azimuth, r.matrix);
        for (int i = 0; i < outputs; ++i)
            r.matrix[outputs + i] = r.matrix[i];
        return r;
    }

    // Stereo: constant-power panning by the emitter's left-right position.
    float pan = std::clamp(r.direction[0], -1.0f, 1.0f);
    // Maps a pan of -1..1 to 0..pi/2: 0 gives about 0.707 on each side, 1 gives the right side
    // only.
    float angle = (pan + 1.0f) * 0.25f * 3.14159265f;
    float left = std::cos(angle);
    float rightGain = std::sin(angle);
    r.matrix[0] = left;
    r.matrix[1] = rightGain;
    r.matrix[2] = left;
    r.matrix[3] = rightGain;
    return r;
}

}  // namespace audio
