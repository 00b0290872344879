/*
 * Presents one player statistics record as two pages, a score table and level details. ResetHud
 * passes the local player's record to Show, which fills the text objects and keeps the score
 * breakdown in m_breakdown. RenderHudObjs draws the table from that kept list while the score page
 * is up, so Show must run before there is anything to draw. The list builders get their texts
 * through a lookup argument and so need no interface manager. Update flips the pages or goes back
 * to the results screen.
 */
#include "menus/XStatisticsHud.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XSteamWorksMgr.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XScrollBoxObject.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "menus/XResultsHud.h"

#include <cmath>
#include <string>

namespace {

// Falls back to the key itself when there is no host or no text, so a missing translation stays
// visible. The cast through unsigned char keeps bytes above 127 from being sign-extended: 0xE9
// becomes 0x00E9, not 0xFFE9.
std::u16string Localized(const char* key)
{
    XInterfaceHost* host = g_pInterfaceMgr ? g_pInterfaceMgr->GetHost() : nullptr;
    const char16_t* text = host ? host->GetLocalizedText(key, true) : nullptr;
    if (text)
        return text;
    std::u16string fallback;
    for (const char* c = key; *c; ++c)
        fallback.push_back(char16_t(static_cast<unsigned char>(*c)));
    return fallback;
}

// The line break goes in front of a line and only when the list already has text, so the result
// has no trailing break.
void AddLine(std::u16string& list, const std::u16string& line)
{
    if (!list.empty())
        list.push_back(u'\n');
    list += line;
}

}  // namespace

XStatisticsHud::XStatisticsHud()
{
    // Shown only when the results open it.
    SetDisplayed(false);
    SetActive(false);
}
XStatisticsHud::~XStatisticsHud() = default;

// Replaces only the first %d or %s and copies the rest unchanged; a format without either comes
// back as it is. The bound is written as i + 1 < size because size - 1 would wrap around for an
// empty format.
std::u16string XStatisticsHud::FillNumber(const std::u16string& format, long long value)
{
    const std::string digits = std::to_string(value);
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] == u'%' && (format[i + 1] == u'd' || format[i + 1] == u's')) {
            std::u16string out = format.substr(0, i);
            for (char c : digits)
                out.push_back(char16_t(c));
            return out + format.substr(i + 2);
        }
    }
    return format;
}

std::u16string XStatisticsHud::AccuracyList(const XPlayerStats& stats, const Lookup& text)
{
    // Indexed by weapon kind, in the same order as shotsFired and the accuracies. If kWeaponKinds
    // grows, a key has to be added here, or the new entry is a null pointer.
    static constexpr const char* keys[XPlayerStats::kWeaponKinds] = {"stat_bullet", "stat_shotgun", "stat_sniper",
        "stat_rocket", "stat_poison", "stat_napalm", "stat_shocker", "stat_swarmer"};
    float accuracies[XPlayerStats::kWeaponKinds];
    stats.GetWeaponAccuracies(accuracies);
    std::u16string list;
    for (int kind = 0; kind < XPlayerStats::kWeaponKinds; ++kind) {
        // Skips weapons that were never fired, so a line with 0 means shots were fired without a
        // counted hit.
        if (stats.shotsFired[kind] == 0)
            continue;
        // Accuracies are fractions, shown as rounded whole percentages: 0.456 becomes 46.
        AddLine(list, FillNumber(text(keys[kind]), std::llround(accuracies[kind] * 100.0f)));
    }
    return list.empty() ? text("stat_acc_nothing") : list;
}

// Lists the collected count per powerup type and leaves out types with none; the keys follow the
// index order of powerupsCollected.
std::u16string XStatisticsHud::PowerupList(const XPlayerStats& stats, const Lookup& text)
{
    static constexpr const char* keys[XPlayerStats::kPowerupTypes] = {"stat_powerup_damage", "stat_powerup_rate",
        "stat_powerup_regen", "stat_powerup_energy", "stat_powerup_wings", "stat_powerup_score"};
    std::u16string list;
    for (int kind = 0; kind < XPlayerStats::kPowerupTypes; ++kind)
        if (stats.powerupsCollected[kind] != 0)
            AddLine(list, FillNumber(text(keys[kind]), stats.powerupsCollected[kind]));
    return list.empty() ? text("stat_powerup_nothing") : list;
}

// Maps the trackedCount groups to display lines, whose order is that of the entries table. Groups
// 3 to 9 are merged into one line, as are 13 and 14; groups 0, 15 and 16 have no line. The sums
// are formed in unsigned long long, so adding several counters does not wrap at 32 bits.
std::u16string XStatisticsHud::DestroyList(const XPlayerStats& stats, const Lookup& text)
{
    const auto& killed = stats.trackedCount;
    unsigned long long cultists = 0;
    for (int group = 3; group <= 9; ++group)
        cultists += killed[group];
    const struct {
        const char* key;
        unsigned long long count;
    } entries[] = {
        {"stat_destroy_ammo", stats.shotsExpired},
        {"stat_destroy_scourge", (unsigned long long)killed[13] + killed[14]},
        {"stat_destroy_cultist", cultists},
        {"stat_destroy_crazy", killed[2]},
        {"stat_destroy_lurker", killed[1]},
        {"stat_destroy_sabot", killed[17]},
        {"stat_destroy_spidrok", killed[12]},
        {"stat_destroy_turrets", killed[10]},
        {"stat_destroy_landmines", killed[11]},
        {"stat_destroy_scabs", killed[18]},
    };
    std::u16string list;
    for (const auto& entry : entries)
        if (entry.count != 0)
            AddLine(list, FillNumber(text(entry.key), (long long)entry.count));
    return list.empty() ? text("stat_destroy_nothing") : list;
}

XTextObject* XStatisticsHud::Text(const char* name) const
{
    return XCast<XTextObject>(const_cast<XStatisticsHud*>(this)->FindObject(name, 0, TypeId::XTextObject));
}

void XStatisticsHud::SetPageVisibility()
{
    if (XSceneObject* score = FindObject("ScoreStats", 0, TypeId::XSceneObject))
        score->SetVisible(m_scorePage);
    if (XSceneObject* level = FindObject("LevelStats", 0, TypeId::XSceneObject))
        level->SetVisible(!m_scorePage);
}

// Without a local player a fresh record is shown, so the screen doesn't keep the previous player's
// figures.
void XStatisticsHud::ResetHud()
{
    XHudObjectMgr::ResetHud();
    auto* player = g_pParty ? dynamic_cast<XPlayerUser*>(g_pParty->GetLocalPlayer()) : nullptr;
    Show(player ? player->GetStats() : XPlayerStats{});
}

// Each text object is optional: a layout lacking one just loses that entry. The record is read
// only during the call, so a temporary may be passed.
void XStatisticsHud::Show(const XPlayerStats& stats)
{
    const Lookup text = [](const char* key) { return Localized(key); };
    if (XTextObject* tag = Text("Gamertag"); tag && g_pSteamWorksMgr) {
        std::u16string name;
        for (const char* c = g_pSteamWorksMgr->GetPersonaName().GetText(); c && *c; ++c)
            name.push_back(char16_t(static_cast<unsigned char>(*c)));
        tag->SetText(name.c_str(), kTextColorUnset);
    }
    if (XTextObject* total = Text("TotalScore"))
        total->SetNumber(stats.totalScore, kTextColorUnset);
    // One & per star, so three stars give &&&.
    if (XTextObject* ranking = Text("Ranking"))
        ranking->SetText(std::u16string(size_t(stats.CountStars()), u'&').c_str(), kTextColorUnset);
    // Show can run again for another record, so the kept cells are dropped before the new ones are
    // collected.
    m_breakdown.RemoveAll();
    stats.GetScoreBreakdown(m_breakdown, [](const char* key) { return XWString(Localized(key).c_str()); });
    // Any difficulty other than 1 or 2 is labelled easy.
    if (XTextObject* difficulty = Text("Difficulty"))
        difficulty->SetStringId(stats.difficulty == 2 ? "score_diff_hard" : stats.difficulty == 1 ? "score_diff_med" : "score_diff_easy",
                                true);
    if (XTextObject* damage = Text("DamageTaken"))
        damage->SetText(FillNumber(text("stat_damage"), stats.timesDamaged).c_str(), kTextColorUnset);
    if (XTextObject* list = Text("AccuracyList"))
        list->SetText(AccuracyList(stats, text).c_str(), kTextColorUnset);
    if (XTextObject* list = Text("PowerupList"))
        list->SetText(PowerupList(stats, text).c_str(), kTextColorUnset);
    if (XTextObject* list = Text("DestroyList"))
        list->SetText(DestroyList(stats, text).c_str(), kTextColorUnset);
    m_scorePage = true;
    SetPageVisibility();
}

// With only two pages, left and right both come here and do the same thing.
void XStatisticsHud::SwitchPage()
{
    m_scorePage = !m_scorePage;
    SetPageVisibility();
    if (g_pGameSound)
        g_pGameSound->PlayMenuScrollSound();
}

void XStatisticsHud::Update()
{
    XHudObjectMgr::Update();
    if (!g_pControlMgr)
        return;
    const int pressed = g_pControlMgr->GetPressedControl(g_pControlMgr->GetGlobalState());
    if (pressed == XGAMEPAD_CONTROL_B || pressed == XGAMEPAD_CONTROL_Y) {
        // Returns the screen to the hidden, inactive state the constructor gave it before the
        // results take over.
        SetDisplayed(false);
        SetActive(false);
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->GotoScreen("ResultsHud");
        if (g_pGameSound)
            g_pGameSound->PlayMenuBackSound();
    } else if (pressed == XGAMEPAD_CONTROL_DPAD_LEFT || pressed == XGAMEPAD_CONTROL_DPAD_RIGHT) {
        SwitchPage();
    }
}

void XStatisticsHud::RenderHudObjs()
{
    XHudObjectMgr::RenderHudObjs();
    if (!m_scorePage)
        return;
    auto* table = XCast<XScrollBoxObject>(FindObject("ScoreTable", 0, TypeId::XScrollBoxObject));
    if (!table)
        return;
    // Eleven rows of four cells: two labels, each with its points; a short list leaves cells out.
    constexpr int kRows = 11;
    constexpr int kCells = 4;
    // The inner loop stops at the end of the list, so 10 cells give two full rows, a third with 2
    // cells and no calls for the rest. Cells beyond the 44th are not drawn.
    for (int row = 0; row < kRows; ++row) {
        const char16_t* cells[kCells];
        unsigned count = 0;
        for (int i = row * kCells; i < (row + 1) * kCells && i < m_breakdown.GetCount(); ++i)
            cells[count++] = m_breakdown[i].GetText();
        if (count > 0)
            table->DrawRow(unsigned(row), cells, count, kTextColorUnset);
    }
}

// Passes the answer on to the results screen, so a box answered while the statistics are open
// still reaches it. Nothing happens if that screen is not in the HUD container.
void XStatisticsHud::OnMessageBoxResult(int kind, int button)
{
    if (!g_pInterfaceMgr)
        return;
    XObjectMgr* huds = g_pInterfaceMgr->GetHudContainer();
    if (auto* results = huds ? XCast<XResultsHud>(huds->FindObject("ResultsHud", 0, TypeId::XResultsHud)) : nullptr)
        results->OnMessageBoxResult(kind, button);
}

namespace attackresults {

// A previous time of zero or less counts as no record, so any time beats it. Equalling the record
// is not a new best: 60000 against 60000 gives false, 59999 gives true.
bool IsNewPersonalBest(long long previousMilliseconds, long long milliseconds)
{
    return previousMilliseconds <= 0 || previousMilliseconds > milliseconds;
}

// Keeps the shorter time, with a stored value within 1e-6 of zero meaning none yet: stored 0 and
// level 75.5 give 75.5, stored 60 and level 75.5 give 60.
float AcceptedBestTime(float storedSeconds, float levelSeconds)
{
    return std::fabs(storedSeconds) <= 1e-6f || storedSeconds > levelSeconds ? levelSeconds : storedSeconds;
}

}  // namespace attackresults
