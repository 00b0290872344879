#pragma once
// XStatisticsHud, the detailed statistics page of the campaign results: accuracy per weapon,
// power-ups collected, what was destroyed, damage taken, difficulty, stars and the score
// breakdown, on two pages (score and level). B or Y goes back to the results. The lists are
// built as lines of the localised strings, each filled with its number. Game thread only.

#include "game/actors/XPlayerStats.h"
#include "hud/XHudObjectMgr.h"

#include <functional>
#include <string>

class XTextObject;

class XStatisticsHud : public XHudObjectMgr {
    QDV_DECLARE_TYPE(XStatisticsHud, TypeId::XStatisticsHud)

public:
    XStatisticsHud();
    ~XStatisticsHud() override;

    void ResetHud() override;
    void Update() override;
    // The children, then, on the score page, the score breakdown in the "ScoreTable" rows.
    void RenderHudObjs() override;
    void OnMessageBoxResult(int kind, int button) override;

    // The text of a string key (null when the table has none).
    using Lookup = std::function<std::u16string(const char* key)>;
    // The lines, newline-separated; the "nothing" key when no line applies.
    static std::u16string AccuracyList(const XPlayerStats& stats, const Lookup& text);
    static std::u16string PowerupList(const XPlayerStats& stats, const Lookup& text);
    static std::u16string DestroyList(const XPlayerStats& stats, const Lookup& text);
    // 'format' with its first "%d" (or "%s") replaced by the number.
    static std::u16string FillNumber(const std::u16string& format, long long value);

    // Shows the statistics of 'stats' (what ResetHud reads of the local player).
    void Show(const XPlayerStats& stats);
    void SwitchPage();
    bool IsScorePage() const { return m_scorePage; }

private:
    XTextObject* Text(const char* name) const;
    void SetPageVisibility();

    bool m_scorePage = true;
    TArray<XWString> m_breakdown;
};

// The attack results' rules: whether a time is a new best (a stored best of 0 or below always
// yields one; an equal time does not), and the stored best after accepting a time.
namespace attackresults {
bool IsNewPersonalBest(long long previousMilliseconds, long long milliseconds);
float AcceptedBestTime(float storedSeconds, float levelSeconds);
}  // namespace attackresults
