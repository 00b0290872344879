#pragma once
// XFrameRateDisplay, the frame rate that Ctrl+F shows and hides: frames per second over the
// last half second of real time, drawn in the top left corner over the picture. The main
// frame's command toggles it from the application thread; the game thread counts and draws.

#include <atomic>
#include <string>

class XFrameRateDisplay {
public:
    static constexpr double kWindow = 0.5;   // seconds a reading spans

    // Any thread.
    static void Toggle();
    static void SetShown(bool shown);
    static bool IsShown();

    // Game thread, once a frame, with the real time now in seconds: a new reading when the
    // window has run.
    void CountFrame(double now);
    // The last reading (0 until the first window has run), and its text.
    double GetRate() const { return m_rate; }
    std::u16string GetText() const;
    // Counts this frame at the real clock's time and, when shown, draws the reading.
    void DrawFrame();

private:
    static std::atomic<bool> s_shown;
    double m_windowStart = -1.0;
    int m_frames = 0;
    double m_rate = 0.0;
};
