/*
 * Shows a finished level's rewards one page at a time, then opens the upgrade screen. SetArea has
 * to come before Activate, which reads the area, the player's reward counter and the host's
 * points, and picks the first page. Update turns a press of A into Advance, which moves from
 * experience to an unlocked region and then through the skill rewards. ShowPage fills the same
 * name and image objects for whichever page is current.
 */
#include "menus/XRewardScreen.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/items/XItemLevels.h"
#include "hud/XImageObject.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "menus/XMapScreens.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"
#include "scene/XSceneWin32.h"

#include <cstdio>
#include <string>

XRewardScreen::XRewardScreen() = default;
XRewardScreen::~XRewardScreen() = default;

void XRewardScreen::SetArea(XSceneObject* area)
{
    m_area = XObjectHandle::Of(area);
}

XArea* XRewardScreen::Area() const
{
    return XCast<XArea>(m_area.Resolve());
}

void XRewardScreen::Activate()
{
    XMenuScreen::Activate();
    XArea* area = Area();
    auto* player = g_pParty ? dynamic_cast<XPlayerUser*>(g_pParty->GetLocalPlayer()) : nullptr;
    const int granted = player ? player->GetNextReward() : 0;
    // The player's counter is taken as already past this level's rewards, so stepping back by
    // their number gives the first one: a counter of 7 with 2 rewards starts at index 5. Without a
    // player the result can be negative, which ShowPage checks for.
    m_nextReward = granted - (area ? area->GetNumberOfSkillRewards() : 0);
    m_regionUnlocked = area && !area->GetRegionUnlockedOnVictory().IsEmpty();
    XInterfaceHost* host = g_pInterfaceMgr ? g_pInterfaceMgr->GetHost() : nullptr;
    m_experience = host ? float(host->GetLocalPlayerXPAward()) : 0.0f;
    // Needs both the points and the region flag set above, and has to precede ShowPage, which
    // branches on m_page.
    m_page = rewards::FirstPage(m_experience, m_regionUnlocked);
    m_shown = 0;
    ShowPage(0);
}

// For skill pages, number is only checked against the area's reward count; the reward itself comes
// from m_nextReward, which moves on with each call. Showing the same number twice therefore yields
// two different rewards.
void XRewardScreen::ShowPage(int number)
{
    XArea* area = Area();
    if (!area)
        return;
    auto* name = XCast<XTextObject>(FindChild("UpgradeName", TypeId::XTextObject));
    auto* image = XCast<XImageObject>(FindChild("UpgradeImage", TypeId::XImageObject));
    if (m_page == rewards::EXPERIENCE) {
        const char16_t* format = nullptr;
        if (g_pInterfaceMgr && g_pInterfaceMgr->GetHost())
            format = g_pInterfaceMgr->GetHost()->GetLocalizedText("rew_points", true);
        char points[32];
        std::snprintf(points, sizeof points, "%d", int(m_experience));
        std::u16string text;
        // Puts the points in place of each %d or %s and copies everything else; without a
        // localized format the bare number is shown.
        for (const char16_t* c = format ? format : u"%s"; *c; ++c) {
            if (c[0] == u'%' && (c[1] == u'd' || c[1] == u's')) {
                for (const char* p = points; *p; ++p)
                    text.push_back(char16_t(*p));
                ++c;
            } else {
                text.push_back(*c);
            }
        }
        if (text.size() > 31)
            text.resize(31);
        if (name)
            name->SetText(text.c_str(), kTextColorUnset);
        auto* holder = XCast<XImageObject>(FindChild("XPHolder", TypeId::XImageObject));
        if (image && holder)
            image->SetImage(holder->GetImageName());
    } else if (m_page == rewards::REGION) {
        auto* region = g_pScene ? dynamic_cast<XRegion*>(g_pScene->FindRegion(area->GetRegionUnlockedOnVictory().GetText()))
                                : nullptr;
        if (region && name)
            name->SetStringId(region->GetRegionText(), true);
    } else {
        if (number >= area->GetNumberOfSkillRewards())
            return;
        XItemSkillLevel* reward = nullptr;
        if (g_pGameMgr && m_nextReward >= 0)
            reward = g_pGameMgr->GetReward(m_nextReward);
        // Advanced before the null check, so an index without a reward uses up its page and the
        // next page still gets its own index.
        ++m_nextReward;
        if (!reward)
            return;
        if (name && reward->GetTitleKey())
            name->SetStringId(reward->GetTitleKey(), true);
        if (image && reward->GetSkill() && *reward->GetSkill()->GetIcon())
            image->SetImage(reward->GetSkill()->GetIcon());
    }
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->PostHudEvent(HUD_EVENT_CUSTOM_CODE, 0);
}

// With an unlocked region and 2 rewards, successive calls show the region, reward 0, reward 1 and
// then the upgrade screen. A missing area counts as no rewards.
void XRewardScreen::Advance()
{
    XArea* area = Area();
    const int rewardCount = area ? area->GetNumberOfSkillRewards() : 0;
    auto upgrade = [] {
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->GotoScreen("Upgrade_Screen");
    };
    if (m_page == rewards::EXPERIENCE && m_regionUnlocked) {
        m_page = rewards::REGION;
        ShowPage(0);
    } else if (m_page == rewards::EXPERIENCE || m_page == rewards::REGION) {
        if (rewardCount == 0) {
            upgrade();
        } else {
            m_shown = 0;
            m_page = rewards::SKILL;
            ShowPage(0);
        }
    } else if (m_shown < rewardCount - 1) {
        ++m_shown;
        ShowPage(m_shown);
    } else {
        upgrade();
    }
    if (g_pGameSound)
        g_pGameSound->PlayMenuSelectSound();
    // Holds off further presses until Update has seen no control pressed, so one long press of A
    // turns a single page.
    m_waitForRelease = true;
}

void XRewardScreen::Update()
{
    XMenuScreen::Update();
    if (auto* title = XCast<XTextObject>(FindChild("Title", TypeId::XTextObject)))
        title->SetStringId(m_page == rewards::EXPERIENCE ? "rew_xp" : m_page == rewards::REGION ? "rew_region" : "rew_upgrade",
                           true);
    if (!g_pControlMgr)
        return;
    const int pressed = g_pControlMgr->GetPressedControl(g_pControlMgr->GetGlobalState());
    if (m_waitForRelease) {
        if (pressed == XGAMEPAD_CONTROL_NONE)
            m_waitForRelease = false;
        return;
    }
    if (pressed == XGAMEPAD_CONTROL_A)
        Advance();
}
