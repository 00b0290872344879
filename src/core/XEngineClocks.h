#pragma once
// The engine's clocks: the small record that the engine owns and advances once per frame,
// and that timers and scene objects read. The engine points g_pEngineClocks (XGlobalManagers.h)
// at its own record for its lifetime; tests point it at one of theirs. Game thread only.

struct XEngineClocks {
    float m_fRealTime = 0.0f;             // seconds: sum of unscaled, unclamped frame steps
    float m_fGameTime = 0.0f;             // seconds: sum of scaled steps while not paused
    float m_fFrameStep = 1.0f / 30.0f;    // seconds: this frame's step
    int m_nFrame30 = 0;                   // game time in 30 Hz frames, rounded
    int m_nTickCount = 0;                 // frames ticked: the frame number

    // The first half of a frame step: the measured, unscaled step moves real time and
    // becomes the frame step.
    void AdvanceRealTime(float rawStep);
    // The second half: the step clamped to 0.1 s and scaled becomes the frame step; game time
    // and the 30 Hz count advance unless 'paused'. Returns whether the world advances.
    bool AdvanceGameTime(float rawStep, float timeScale, bool paused);
};
