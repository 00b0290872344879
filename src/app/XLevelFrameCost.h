#pragma once
// XLevelFrameCost, what entering an area costs the game thread: its load, the unseen drawing
// of its first frame that follows (both while the loading screen shows) and its first played
// frames, each measured on the performance counter. Once the first frame has run, and again
// when the frames after it have run, a trace line says what they took, so a stall on the
// first frame shows beside the cost of the frames after it:
//   "level Dock: loaded in 1.234 s, first frame prepared in 0.900 s, first frame 0.016 s"
//   "level Dock: the next 30 frames at most 0.017 s, on average 0.015 s"
// A preparation drawn in slices says how many, how often the loading screen was drawn between
// them and the longest time it stood still ("... prepared in 9.000 s in 60 slices, the loading
// screen drawn 59 times, at most 0.180 s apart, first frame ...").
// An area entered without the engine's own load (a session's start, an area change) leaves
// out the load. Game thread only.

#include "core/XString.h"

#include <cstdint>

class XLevelFrameCost {
public:
    static constexpr int kFramesAfterFirst = 30;

    // Around the area's load.
    void BeginLoad();
    void EndLoad();
    // Around a frame's world update and render.
    void BeginFrame();
    void EndFrame();
    // Around the unseen drawing of an area's first frame (inside that frame, and not counted
    // in it); that frame and the ones after it are measured.
    void BeginPreparation();
    void NotePreparationSlice() { ++m_slices; }
    void NoteLoadingScreenDrawn();
    void EndPreparation(const char* areaName);

private:
    static double SecondsSince(int64_t start);
    bool IsMeasuring() const { return m_framesSeen >= 0; }

    XString m_areaName;
    int64_t m_start = 0;
    int64_t m_frameStart = 0;
    double m_frameExcluded = 0.0;
    double m_loadSeconds = -1.0;   // -1: no load measured for this area
    double m_preparationSeconds = 0.0;
    int m_slices = 0;
    int m_loadingDraws = 0;
    int64_t m_lastShown = 0;        // the preparation's start or the last loading-screen frame
    double m_longestStill = 0.0;
    int m_framesSeen = -1;         // -1: not measuring
    double m_laterMax = 0.0;
    double m_laterSum = 0.0;
};
