#pragma once
// The 3D calculation between one listener and one emitter, in the world's own frame (Z up,
// distances in world units): the distance, the Doppler factor, the angle between the emitter's
// front and the way to the listener, the direction of the emitter as the listener hears it
// (x right, y up, z ahead, unit length) and a stereo panning matrix of 2 source x 2 output
// channels. Pure arithmetic; the sound system applies the results to its cues.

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
    float matrix[4] = {1, 0, 0, 1};   // [source][output]: left->left, left->right, right->left, right->right
};

// 'speedOfSound' in world units a second; a non-positive value turns Doppler off.
Audio3DResult Calculate3D(const Audio3DFrame& listener, const Audio3DFrame& emitter, float speedOfSound);

}  // namespace audio
