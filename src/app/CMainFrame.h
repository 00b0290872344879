#pragma once
// CMainFrame, the main window (g_pMainFrame) with its one child, the view. It keeps the
// render window lying over the view when it moves or changes size, tracks whether the
// application is active (a full-screen frame minimises itself when it is not), sets the game
// cursor, and passes size-and-move tracking to the application. Application thread.

#include "app/CGameView.h"
#include "platform/app/Window.h"

class CMainFrame final : public app::Window {
public:
    CMainFrame();
    ~CMainFrame() override;

    // The class "KelsuGameWindow", titled "GameView": full screen as a top-most pop-up the
    // size of the screen, else a captioned window that can be minimised but not sized.
    bool CreateFrame(bool fullScreen);
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    CGameView& GetView() { return m_View; }
    // Moves (and in full-screen mode sizes) the render window over the view's client area.
    void AlignRenderWindow();

    app::Rect m_rcClient;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    bool m_bUseAccelerators = true;

private:
    int OnCreate();
    void OnSize(int width, int height);
    void OnActivate(uintptr_t wParam, intptr_t lParam);

    CGameView m_View;
};
