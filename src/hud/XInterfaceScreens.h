#pragma once
// What the interface manager asks of the screens and elements that the menus build above it.
// Each screen class implements the one of its role; the manager finds the screen by name and
// type id, then reaches it through the interface (a screen without it is used as a plain
// screen). Game thread only.

#include <cstdint>

class XObjectMgr;
class XSceneObject;

// Every menu screen.
class XInterfaceMenuScreen {
public:
    // The name of the background screen shown under this one; empty for none.
    virtual const char* GetBackgroundScreenName() const = 0;
    // A media element of the screen finished.
    virtual void OnMediaComplete() = 0;
    // Opens this screen over 'from', with the menu sound when asked.
    virtual void OpenOver(XSceneObject* from, bool playSound) = 0;

protected:
    ~XInterfaceMenuScreen() = default;
};

// The message box overlay ("Messages").
class XInterfaceMessageScreen {
public:
    virtual bool HasPendingMessages() const = 0;
    // The screen that receives the box's answer.
    virtual void SetCallerContext(XObjectMgr* caller) = 0;
    virtual void PushMessage(int kind) = 0;

protected:
    ~XInterfaceMessageScreen() = default;
};

// The on-screen keyboard ("Keyboard").
class XInterfaceKeyboardScreen {
public:
    virtual void SetInput(const char16_t* text, int32_t value0, int32_t value1, int32_t value2) = 0;

protected:
    ~XInterfaceKeyboardScreen() = default;
};

// The pause menu ("Pause_Menu").
class XInterfacePauseMenu {
public:
    // The menu screen to go back to, and whether the pause came from a menu.
    virtual void SetReturnScreen(XSceneObject* screen) = 0;
    virtual void SetOpenedFromMenu(bool fromMenu) = 0;

protected:
    ~XInterfacePauseMenu() = default;
};

// The movie screen ("Movie_Screen").
class XInterfaceMovieScreen {
public:
    virtual void SetMovie(int kind, XSceneObject* context) = 0;

protected:
    ~XInterfaceMovieScreen() = default;
};

// The splash movie screen ("Splash_movie").
class XInterfaceSplashScreen {
public:
    // Plays the file on the screen's movie object; false when the screen has none.
    virtual bool PlayMovie(const char* fileName) = 0;
    virtual void SetFlag(bool flag) = 0;

protected:
    ~XInterfaceSplashScreen() = default;
};

// The reward screen ("Reward_Screen").
class XInterfaceRewardScreen {
public:
    virtual void SetArea(XSceneObject* area) = 0;

protected:
    ~XInterfaceRewardScreen() = default;
};

// The puzzle HUDs, restarted as they become active.
class XInterfacePuzzleHud {
public:
    virtual void Restart() = 0;

protected:
    ~XInterfacePuzzleHud() = default;
};

// Clock text elements, reset with their screen's objects.
class XInterfaceClockText {
public:
    virtual void ResetClock() = 0;

protected:
    ~XInterfaceClockText() = default;
};

// The projected movie elements of the HUDs, stopped by the pause.
class XInterfaceProjectedMovie {
public:
    virtual void StopPlaying() = 0;

protected:
    ~XInterfaceProjectedMovie() = default;
};

// The HUD managers' dialog box, cancelled by the pause.
class XInterfaceDialogHud {
public:
    virtual bool HasDialogLines() const = 0;
    virtual void CancelDialog() = 0;

protected:
    ~XInterfaceDialogHud() = default;
};

// The movie elements that the clip actions start and pause.
class XInterfaceMovieClip {
public:
    // Sets the play request when the element names a movie; it starts on its next update.
    virtual void RequestClipPlay() = 0;
    // Carries out a pending start, then pauses or resumes the movie player.
    virtual void PauseClip(bool pause) = 0;

protected:
    ~XInterfaceMovieClip() = default;
};
