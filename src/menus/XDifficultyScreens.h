#pragma once
// The small list screens of the front end and the pause menu: the main settings and help
// option lists, whose items open other screens, and the difficulty screen, which chooses the
// difficulty of a new game (then the movie screen before the first level) or changes it and
// saves the progress. Game thread only.

#include "menus/XFrontEndMenus.h"
#include "menus/XMessageScreen.h"

class XMainSettingsMenu : public XMenuListEx {
    QDV_DECLARE_TYPE(XMainSettingsMenu, TypeId::XMainSettingsMenu)

public:
    void Activate() override;
    void Update() override;
};

class XHelpOptionsMenu : public XMenuListEx {
    QDV_DECLARE_TYPE(XHelpOptionsMenu, TypeId::XHelpOptionsMenu)

public:
    void Activate() override;
};

class XDifficultyScreen : public XMenuListEx, public XNewGameScreen {
    QDV_DECLARE_TYPE(XDifficultyScreen, TypeId::XDifficultyScreen)

public:
    void SetNewGame(bool newGame) override { m_newGame = newGame; }
    bool IsNewGame() const { return m_newGame; }
    bool IsSaving() const { return m_saving; }

    void Activate() override;
    void Update() override;

private:
    // A or B on the screen; true when it was taken.
    bool TakePress(int pressed, XSceneObject* area);

    bool m_newGame = false;
    bool m_saving = false;
    XSaveFailureNotice m_saveNotice;
};
