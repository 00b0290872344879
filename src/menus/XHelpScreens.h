#pragma once
// The progress and how-to-play screens, and the splash screen of the logo movies. The progress
// screen shows the counts of the running level (from the pause menu); the how-to-play screen
// pages through help pages whose texts quote the player's current bindings; the splash screen
// plays the logos one after another (the first cannot be skipped), then the credits movie when
// asked, then enters the front end. Game thread only.

#include "core/TArray.h"
#include "core/XString.h"
#include "menus/XMenuScreen.h"

class XMovieObject;
struct XPlayerStats;

class XProgressScreen : public XMenuScreen {
    QDV_DECLARE_TYPE(XProgressScreen, TypeId::XProgressScreen)

public:
    static constexpr int kMaxChars = 63;

    void Activate() override;
    void Update() override;
    // The four texts from the statistics of the running level.
    void ShowStatistics(const XPlayerStats& stats);
};

class XHowToPlayScreen : public XMenuScreen {
    QDV_DECLARE_TYPE(XHowToPlayScreen, TypeId::XHowToPlayScreen)

public:
    static constexpr int kMaxChars = 255;

    void Activate() override;
    void Update() override;
    // Shows the page group of the current page and hides the others.
    void ShowPage();
    int GetPage() const { return m_page; }
    int GetPageCount() const { return m_pages.GetCount(); }

    // The name of the control bound to action k on the active device: the gamepad tag
    // ("ch_unused" for none) or the key's name.
    static XWString ActionName(int action);

private:
    TArray<XObjectHandle> m_pages;
    int m_page = 0;
    bool m_waitForRelease = false;
};

class XSplashScreen : public XMenuScreen, public XInterfaceSplashScreen {
    QDV_DECLARE_TYPE(XSplashScreen, TypeId::XSplashScreen)

public:
    void PostLoad() override;
    void Activate() override;
    void Update() override;
    void OnMediaComplete() override { m_finished = true; }

    // XInterfaceSplashScreen; the flag plays the credits movie after the logos.
    bool PlayMovie(const char* fileName) override;
    void SetFlag(bool flag) override { m_credits = flag; }
    bool GetFlag() const { return m_credits; }

    // n of "logo_n..." (a file name beginning with "logo"), else -1.
    static int LogoNumber(const char* fileName);
    const char* GetMovieName() const;

private:
    XMovieObject* Movie();
    // The movie is over or skipped: the next logo, the credits or the front end.
    void Next(int logo);

    XObjectHandle m_movie;
    bool m_credits = false;
    bool m_finished = false;
};
