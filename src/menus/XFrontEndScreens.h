#pragma once
// The screens that frame play: the loading screen with its rotating tips, the attract (title)
// screen with its leaderboard cache and controller choice, the scrolling credits and the
// full-screen movie screen before and after a level. Each binds its children by name on its
// first activation; a missing child is skipped. Game thread only.

#include "core/TArray.h"
#include "core/XString.h"
#include "core/XTimer.h"
#include "menus/XMenuScreen.h"

class XArea;
class XTextObject;

// The tips the loading screen shows, drawn at random while avoiding the last ones shown.
class XTipRing {
public:
    static constexpr int kMaxRing = 20;

    // count tips: a ring of count - 1 entries for 1..20 tips, else 20; every entry -1.
    void Reset(int count);
    int GetCount() const { return m_count; }
    int GetRingSize() const { return m_ring.GetCount(); }
    bool Contains(int tip) const;
    // Notes the tip as shown (nothing with an empty ring).
    void Add(int tip);

private:
    int m_count = 0;
    TArray<int> m_ring;
    int m_write = 0;
};

class XLoadingScreen : public XMenuScreen {
    QDV_DECLARE_TYPE(XLoadingScreen, TypeId::XLoadingScreen)

public:
    static constexpr float kTipTime = 9.0f;
    // "Progress_Mark" sweeps this far right of its placement once in this time, and again.
    static constexpr int32_t kMarkTrack = 480;
    static constexpr double kMarkSweepSeconds = 1.5;

    void Activate() override;
    void Deactivate() override;
    void Update() override;
    void RenderHudObjs() override;

    static constexpr int kTipKeySize = 64;

    // Shows tip n of the current family unless it was shown lately or its string is missing.
    bool ShowTip(int tip);
    // The tips' keys: "tip_" and the number, or the area's own "tip_<area>_" and the number.
    const char* GetTipPrefix() const { return m_tipPrefix.GetText(); }
    const XTipRing& GetTips() const { return m_tips; }
    int GetCurrentTip() const { return m_currentTip; }

private:
    // Draws tips at random until one shows.
    void ShowRandomTip();
    // 1 + the highest n for which the key 'prefix' + n (three digits) has a string.
    int CountTips(const char* prefix) const;
    // The tips draw from a copy of the shared generator, so showing this screen changes no
    // draw the game makes after it.
    uint32_t NextTipRandom();
    // The friends' scores of the area being loaded show: logged on, rows received with a first
    // value above 0, and a region of the campaign or its extras (index below 9).
    bool ShowsFriends() const;

    XTipRing m_tips;
    XString m_tipPrefix = "tip_";
    int m_currentTip = 0;
    uint32_t m_tipRandomState = 0;
    XRealTimer m_tipTimer;
};

// One row of a credits page as the markup makes it.
struct XCreditRow {
    enum Kind { TEXT, IMAGE, EMPTY, COLUMNS };
    Kind kind = EMPTY;
    XWString text;     // the line (TEXT), the image name (IMAGE), or the left column (COLUMNS)
    XWString right;    // the right column
    int style = 0;     // 3 for an h1 row, 4 for an h2 row, else 0
    bool pageEnd = false;
    bool creditsEnd = false;
};

// Splits a credit string by its tags ("<im>", "<br>", "<c2>" with "<sp>", "<p>", "<e>", and
// the style tags the font draws).
XCreditRow ParseCreditRow(const char16_t* text);

class XCreditsScreen : public XMenuScreen {
    QDV_DECLARE_TYPE(XCreditsScreen, TypeId::XCreditsScreen)

public:
    static constexpr int kRows = 14;

    XCreditsScreen();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Activate() override;
    void Deactivate() override;
    void Update() override;

    // Loads the next page into the rows; true when it reached the end of the credits.
    bool LoadPage();
    bool IsFinished() const { return m_finished; }
    int GetCreditNumber() const { return m_credit; }

private:
    void Leave();

    XTraitFloat m_pageDelay;
    XTraitFloat m_fadeTime;
    int m_credit = 1;
    XRealTimer m_pageTimer;
    bool m_faded = false;
    bool m_finished = false;
    int m_savedReturnKind = 0;
};

class XMovieScreen : public XMenuScreen, public XInterfaceMovieScreen {
    QDV_DECLARE_TYPE(XMovieScreen, TypeId::XMovieScreen)

public:
    enum Mode { MODE_BEFORE_LEVEL = 0, MODE_AFTER_LEVEL = 1, MODE_OTHER = 2 };

    // XInterfaceMovieScreen
    void SetMovie(int kind, XSceneObject* context) override;
    void OnMediaComplete() override { m_finished = true; }

    void Activate() override;
    void Update() override;
    bool IsFinished() const { return m_finished; }

private:
    // The movie is over or skipped: the level starts, or the screens after it follow.
    void End();

    XObjectHandle m_area;
    int m_mode = MODE_OTHER;
    bool m_finished = false;
    bool m_ended = false;
};

class XAttractScreen : public XMenuScreen {
    QDV_DECLARE_TYPE(XAttractScreen, TypeId::XAttractScreen)

public:
    static constexpr float kCacheTimeout = 75.0f;
    static constexpr float kIdleTime = 90.0f;

    void Activate() override;
    void Update() override;

    // Ready: not logged on, the cache failed, or the leaderboards hold their data.
    bool IsReady() const;
    bool IsMouseChosen() const { return m_mouseChosen; }

private:
    void Show(const char* name, bool shown);

    XRealTimer m_cacheTimer;
    XRealTimer m_idleTimer;
    bool m_cacheFailed = false;
    bool m_cacheComplete = false;   // the summary file of an earlier download is there
    bool m_choiceMade = false;
    bool m_mouseChosen = false;
};
