#pragma once
// XPuzzleHudBase, the base of the timed multiple-choice puzzle HUDs: a HUD manager that runs a
// sequence of puzzles with start and end delays, takes the players' answers and posts the HUD
// events its behaviours answer. What the HUD actions set of it stands here: whether input is
// taken, the feedback request, the clock-scored (TISA) timing and the question timer.
// Game thread only.

#include "core/XTimer.h"
#include "hud/XHudObjectMgr.h"

class XPuzzleHudBase : public XHudObjectMgr {
    QDV_DECLARE_TYPE(XPuzzleHudBase, TypeId::XPuzzleHudBase)

public:
    int GetPuzzleIndex() const override { return m_puzzleIndex; }

    // what the HUD actions set
    void SetAllowInput(bool allow) { m_inputAllowed = allow; }
    bool IsInputAllowed() const { return m_inputAllowed; }
    void RequestFeedback() { m_feedbackRequested = true; }
    bool IsFeedbackRequested() const { return m_feedbackRequested; }
    void SetTisaRunning(bool running) { m_tisaRunning = running; }
    bool IsTisaRunning() const { return m_tisaRunning; }
    // The HUD moves on once its end delay has run from now.
    void RestartQuestionTimer() { m_endTimer.Start(); }
    const XTimer& GetEndTimer() const { return m_endTimer; }

protected:
    int m_puzzleIndex = 0;
    bool m_inputAllowed = false;
    bool m_feedbackRequested = false;
    bool m_tisaRunning = false;
    XTimer m_endTimer;
};
