#pragma once
// XControllerRumble, the timed rumble of one party player: Start sets both motor strengths
// (0..1) for a duration, Update counts it down each frame and stops the motors when it runs
// out. While vibration is switched off only a stop request (duration 0) goes through. It
// writes through the control manager (g_pControlMgr); without one it only keeps its values.
// Game thread.

class XControlMgrGame;

class XControllerRumble {
public:
    // 'player' is the party member it drives; -1 drives every member. 'manager' null means
    // g_pControlMgr.
    explicit XControllerRumble(int player = -1, XControlMgrGame* manager = nullptr);

    void Start(float duration, float left, float right);
    void Update(float frameStep);

    int player = -1;
    float remaining = 0.0f;
    float duration = 0.0f;
    float left = 0.0f;
    float right = 0.0f;

private:
    XControlMgrGame* Manager() const;

    XControlMgrGame* m_manager = nullptr;
};
