#pragma once
// The 3D calculation between one listener and one emitter, in the world's own frame (Z up,
// distances in world units): the distance, the Doppler factor, the angle between the emitter's
// front and the way to the listener, the direction of the emitter as the listener hears it
// (x right, y up, z ahead, unit length) and a panning matrix of 2 source x N output channels
// for the speaker layouts of 2, 4, 6 (5.1) and 8 (7.1) channels. Pure arithmetic; the sound
// system applies the results to its cues.

namespace audio {

struct Audio3DFrame {
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float front[3] = {0, 0, 1};
    float top[3] = {0, 0, 1};
};

struct Audio3DResult {
    float distance = 0.0f;
    float dopplerFactor = 1.0f;
    float emitterAngle = 0.0f;   // radians, 0..pi
    float direction[3] = {0, 0, 1};
    static constexpr int kMaxOutputs = 8;
    int outputs = 2;
    // [source][output], source-major: for stereo left->left, left->right, right->left,
    // right->right. Outputs in the layouts' order: front left, front right, then for 5.1 and
    // 7.1 centre and low-frequency (never panned to), back left, back right, and for 7.1 side
    // left, side right; quadraphonic has the two backs after the fronts.
    float matrix[2 * kMaxOutputs] = {1, 0, 0, 1};
};

// 'speedOfSound' in world units a second; a non-positive value turns Doppler off. 'outputs' is
// 2, 4, 6 or 8 (another count pans as stereo).
Audio3DResult Calculate3D(const Audio3DFrame& listener, const Audio3DFrame& emitter, float speedOfSound,
                          int outputs = 2);

}  // namespace audio
