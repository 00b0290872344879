#pragma once
// XGameModeScreen, where the player picks the campaign or one of the three attack modes on a
// 2 x 2 grid, with the stick or the keys, or with the mouse over the modes' hidden hotspots.
// Its purpose, set by the opener, says what A does: 0 opens the leaderboard list, 1 the single
// leaderboard of the map screen's area, 2 starts the level (after 0.8 s, with the spinner
// shown; logged on, once the friends' scores of the area's board have arrived). The lock
// switch of the attack modes is not set anywhere, so they are never locked. Game thread only.

#include "core/XTimer.h"
#include "menus/XMenuScreen.h"

class XMenuObject;

class XGameModeScreen : public XMenuScreen {
    QDV_DECLARE_TYPE(XGameModeScreen, TypeId::XGameModeScreen)

public:
    enum Purpose { LEADERBOARDS = 0, AREA_LEADERBOARDS = 1, PLAY = 2 };
    static constexpr float kStartDelay = 0.8f;

    XGameModeScreen();
    ~XGameModeScreen() override;

    void Activate() override;
    void Update() override;

    void SetPurpose(int purpose) { m_purpose = purpose; }
    int GetPurpose() const { return m_purpose; }
    int GetSelectedMode() const { return m_mode; }
    void ShowModeTexts();
    // A move on the grid (a menu step): the old mode deactivates, the new one activates.
    void Step(bool horizontal);
    void Choose();
    bool IsStarting() const { return m_startTimer.IsRunning(); }
    bool IsWaitingForScores() const { return m_waitingForScores; }

private:
    void PlayMode(int mode, ANIM_SEQ seq);
    // The old mode deactivates, 'mode' activates and names itself.
    void Select(int mode);
    // The hidden mouse area over the mode's tile ("Hotspot1" to "Hotspot4").
    XMenuObject* Hotspot(int mode) const;
    // Moving onto another mode's hotspot selects it; a click on the selected one presses A.
    void UpdateMouse();

    int m_purpose = LEADERBOARDS;
    int m_mode = 0;
    bool m_attackLocked = false;
    bool m_waitingForScores = false;
    XRealTimer m_startTimer;
};
