/*
 * Runs three list screens, each of which fills its items on its first activation. The settings
 * list opens the difficulty screen with its new-game flag cleared. With the flag set, that screen
 * stores the selected row as the difficulty and goes on to the movie screen. With it cleared, a
 * changed row is stored and a progress save begins, which later updates step to its end before the
 * screen closes.
 */
#include "menus/XDifficultyScreens.h"

#include "core/XGlobalManagers.h"
#include "hud/XInterfaceMgr.h"
#include "net/XNetworkManager.h"
#include "hud/XTextObject.h"
#include "menus/XMenuHost.h"
#include "scene/XArea.h"
#include "scene/XScene.h"

// ---- main settings and help options -----------------------------------------------------------

void XMainSettingsMenu::Activate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        static const char* const kItems[] = {"Option1", "Option2", "Option3"};
        SetItems(kItems, 3, false);
    }
    XMenuListEx::Activate();
    const bool paused = g_pInterfaceMgr && g_pInterfaceMgr->IsPaused();
    // Set from the paused state at every opening, so the entry becomes usable again once the list
    // is opened outside a pause.
    if (XTextObject* difficulty = GetItem(2))
        difficulty->SetDisabled(paused);
    if (paused && m_selection == 0)
        SelectItem(1);
}

void XMainSettingsMenu::Update()
{
    XMenuListEx::Update();
    // Read after the list's update, which turns a click on an entry into a press.
    const int pressed = GetMenuPressedControl();
    // The list's update may already have opened another screen, so the press counts only while
    // this one is still current.
    if (pressed != MENU_CONTROL_A || m_selection != 2 || !g_pInterfaceMgr
        || g_pInterfaceMgr->GetCurrentScreen() != this)
        return;
    const XTextObject* item = GetItem(2);
    if (!item || item->IsDisabled())
        return;
    XSceneObject* screen = g_pInterfaceMgr->FindInterfaceScreen("DifficultyScreen", TypeId::XDifficultyScreen);
    if (auto* difficulty = XCast<XDifficultyScreen>(screen)) {
        // Must come before the opening, because the screen's Activate picks its button text and
        // click event from this flag.
        difficulty->SetNewGame(false);
        OpenScreen(difficulty, true);
    }
}

void XHelpOptionsMenu::Activate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        static const char* const kItems[] = {"Option1", "Option2", "Option3", "Option4"};
        SetItems(kItems, 4, false);
    }
    XMenuListEx::Activate();
}

// ---- difficulty -------------------------------------------------------------------------------

namespace {

XSceneObject* StartArea(const XMenuHost* host)
{
    XScene* scene = XScene::Current();
    return scene && host ? scene->FindArea(host->GetStartArea()) : nullptr;
}

} // namespace

void XDifficultyScreen::Activate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        static const char* const kItems[] = {"Easy", "Medium", "Hard"};
        SetItems(kItems, 3, false);
    }
    XMenuListEx::Activate();
    if (auto* select = XCast<XTextObject>(FindChild("Select", TypeId::XTextObject))) {
        select->SetStringId(m_newGame ? "Select" : "Back", true);
        select->SetTraitText("PC.Mouse Click Event", m_newGame ? "A" : "B");
    }
    m_saving = false;
    const XMenuHost* host = GetHost();
    const int difficulty = host ? host->GetDifficulty() : 0;
    // Row numbers are the difficulty values: 2 selects "Hard", while 3 or -1 falls back to row 0.
    SelectItem(difficulty >= 0 && difficulty < 3 ? static_cast<unsigned>(difficulty) : 0u);
}

void XDifficultyScreen::Update()
{
    XMenuHost* host = GetHost();
    XSceneObject* area = StartArea(host);
    // While a save runs, neither presses nor the list are handled. The screen moves on only when
    // the host reports the save done and the failure notice no longer holds it.
    if (m_saving) {
        if (host && !host->StepProgressSave())
            return;
        if (m_saveNotice.Holds(host, this))
            return;
        m_saving = false;
        if (m_newGame) {
            if (g_pInterfaceMgr)
                g_pInterfaceMgr->ShowMovieScreen(0, area);
        } else {
            OpenScreen(nullptr, true);
        }
        return;
    }
    // Offered before the list's update, so a press taken here does not also reach the list in the
    // same frame.
    if (TakePress(GetMenuPressedControl(), area))
        return;
    XMenuListEx::Update();
    // A click on an entry is a press made by the list's update: taken in its own frame.
    if (g_pInterfaceMgr && g_pInterfaceMgr->GetCurrentScreen() == this)
        TakePress(GetMenuPressedControl(), area);
}

bool XDifficultyScreen::TakePress(int pressed, XSceneObject* area)
{
    XMenuHost* host = GetHost();
    if (m_newGame) {
        if (pressed == MENU_CONTROL_A) {
            // A start area that is not there leaves everything as it was.
            if (area && host) {
                host->SetDifficulty(static_cast<int>(m_selection));
                if (g_pInterfaceMgr)
                    g_pInterfaceMgr->ShowMovieScreen(0, area);
            }
            return true;
        }
        if (pressed == MENU_CONTROL_B) {
            if (g_pNetworkMgr)
                g_pNetworkMgr->CancelSession();
            if (g_pInterfaceMgr)
                g_pInterfaceMgr->ReturnToFrontEnd(FRONT_END_SINGLE_PLAYER);
            return true;
        }
    } else if (pressed == MENU_CONTROL_A || pressed == MENU_CONTROL_B) {
        // When changing the difficulty, "B" confirms the selected row just as "A" does. With 1
        // stored and row 1 selected, the screen closes without a save.
        const int chosen = static_cast<int>(m_selection);
        if (!host || host->GetDifficulty() == chosen) {
            OpenScreen(nullptr, true);
            return true;
        }
        host->SetDifficulty(chosen);
        host->BeginProgressSave();
        m_saving = true;
        return true;
    }
    return false;
}
