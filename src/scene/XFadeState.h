#pragma once
// XFadeState, the fade in or out of one placed object over engine game time: the alpha it draws
// with (1 when idle) and, once a fade-out ends, the object hidden (forced) and, when asked,
// marked for deletion. The owner calls Update first in its own update and skips the rest of
// that update when it answers false. Game thread only.

class XPlacedObject;

class XFadeState {
public:
    explicit XFadeState(XPlacedObject* owner) : m_owner(owner) {}

    // Nothing when 'fadeIn' equals the owner's visibility. A fade-in shows the owner at alpha 0.
    void Start(bool fadeIn, float duration, bool removeWhenDone);
    // False once a fade-out has ended (the owner is hidden then); true otherwise.
    bool Update();
    // Idle at alpha 1.
    void Reset();

    float GetAlpha() const { return m_alpha; }
    bool IsRunning() const { return m_end != 0.0f; }
    bool IsFadeIn() const { return m_fadeIn; }

    // The engine's game time in seconds (0 without clocks).
    static float Now();

private:
    XPlacedObject* m_owner;
    float m_alpha = 1.0f;
    float m_start = 0.0f;
    float m_end = 0.0f;   // 0: no fade runs
    bool m_fadeIn = false;
    bool m_removeWhenDone = false;
};
