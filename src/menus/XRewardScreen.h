#pragma once
// XRewardScreen, what a finished level earned, page by page: the experience points, the region
// it unlocked and each skill reward, before the upgrade screen. The opener names the area. A
// reward index outside the game manager's list (negative included) shows nothing for that
// page. Game thread only.

#include "hud/XInterfaceScreens.h"
#include "menus/XMenuScreen.h"

class XArea;

class XRewardScreen : public XMenuScreen, public XInterfaceRewardScreen {
    QDV_DECLARE_TYPE(XRewardScreen, TypeId::XRewardScreen)

public:
    XRewardScreen();
    ~XRewardScreen() override;

    void SetArea(XSceneObject* area) override;
    void Activate() override;
    void Update() override;

    void ShowPage(int number);
    // A (the frame's pressed control, or a test).
    void Advance();

    int GetPage() const { return m_page; }
    int GetShownNumber() const { return m_shown; }
    int GetNextRewardIndex() const { return m_nextReward; }

private:
    XArea* Area() const;

    XObjectHandle m_area;
    int m_page = 0;
    int m_shown = 0;
    int m_nextReward = 0;
    float m_experience = 0.0f;
    bool m_regionUnlocked = false;
    bool m_waitForRelease = false;
};
