#pragma once
// The three list menus a player passes most: the start menu after the title screen, the
// single-player menu and the in-game pause menu. Each binds its entries (text objects named by
// their string keys) on its first activation; accepting an entry runs its action. Game thread
// only.

#include "core/XTimer.h"
#include "menus/XMenuList.h"

// The difficulty screen as the single-player menu opens it: for a new game, or to change the
// difficulty of the running one.
class XNewGameScreen {
public:
    virtual void SetNewGame(bool newGame) = 0;

protected:
    ~XNewGameScreen() = default;
};

class XStartMenu : public XMenuListEx {
    QDV_DECLARE_TYPE(XStartMenu, TypeId::XStartMenu)

public:
    // The achievements overlay is not opened again within this time.
    static constexpr float kAchievementsLock = 0.5f;

    void Activate() override;
    void Update() override;
    void OnMessageBoxResult(int kind, int button) override;

    bool IsProfileLoading() const { return m_profileLoading; }
    bool IsAchievementsLocked() const { return m_achievementsLock.IsRunning(); }

private:
    void Accept(const char* entry);

    XRealTimer m_achievementsLock;
    bool m_profileLoading = false;
    bool m_singlePlayerAfterLoad = false;
};

class XSinglePlayerMenu : public XMenuListEx {
    QDV_DECLARE_TYPE(XSinglePlayerMenu, TypeId::XSinglePlayerMenu)

public:
    void Activate() override;
    void Update() override;
    void OnMessageBoxResult(int kind, int button) override;

    bool IsMessagePending() const { return m_messagePending; }

private:
    void Accept(const char* entry);
    // A new game from the tutorial's first area (the question already answered).
    void StartNewGame();
    // The new game goes on: a tutorial replay starts the level, else the progress is reset and
    // the difficulty screen opens.
    void ContinueNewGame();

    bool m_messagePending = false;
    bool m_tutorialReplay = false;
};

class XPauseMenu : public XMenuListEx, public XInterfacePauseMenu {
    QDV_DECLARE_TYPE(XPauseMenu, TypeId::XPauseMenu)

public:
    void Activate() override;
    void Deactivate() override;
    void Update() override;
    void OnMessageBoxResult(int kind, int button) override;

    // XInterfacePauseMenu
    void SetReturnScreen(XSceneObject* screen) override { m_returnScreen = XObjectHandle::Of(screen); }
    void SetOpenedFromMenu(bool fromMenu) override { m_openedFromMenu = fromMenu; }

    // Unpauses and goes back to the menu it was opened over, or to the game's HUD.
    void Resume();
    // The level again from its start.
    void Retry();

private:
    void Accept(const char* entry);
    void SetEntryEnabled(const char* entry, bool enabled);

    XObjectHandle m_returnScreen;
    bool m_openedFromMenu = false;
    bool m_disabledEntries = false;
    RECTEX m_skipPlacement{};
    RECTEX m_quitPlacement{};
};
