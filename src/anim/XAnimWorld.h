#pragma once
// XAnimWorld: what the animation code reads of the world around it, set by the scene (and by
// tests): the scene's animation LOD switch and pixel error, the current camera's horizontal
// field of view with the allowed LOD error computed from it (XSkeleton::SetLODView), whether
// the interface runs (controls made then follow the real clock), and the world scene that
// broadcast sequence messages reach. The clocks are the engine's (g_pEngineClocks); without
// them every clock reads 0. One record for the process; game thread only.

#include <cstdint>

class XSceneObject;

struct XAnimWorld {
    bool lodEnabled = true;          // "Animation.LOD"
    float lodPixelError = 5.0f;      // "Animation.LOD.Allowed Pixel Error"
    float fieldOfView = 1.0471976f;  // radians, across
    float globalAllowedError = 0.0f;
    bool interfaceRunning = false;
    XSceneObject* world = nullptr;

    static XAnimWorld& Get();
    // Everything back to the values above.
    static void Reset();

    static float RealTime();
    static float GameTime();
    // This frame's world time step.
    static float WorldStep();
};

// The pixel size of the screen that LOD errors are measured against.
constexpr int kAnimLODScreenPixels = 1280;

// The jitter draws of animation controls: the same unit-float generator as the engine's shared
// one (state x 1664525 + 1013904223, the low 23 bits as a mantissa), but with a state of its
// own, so that animation never moves the sequence of gameplay draws. A seeded run seeds it
// from the run's seed like an owner's twister.
class XAnimJitterRandom {
public:
    static void Seed(uint32_t seed) { s_state = seed; }
    static uint32_t GetState() { return s_state; }
    // [0, 1)
    static float Random01();

private:
    static uint32_t s_state;
};
