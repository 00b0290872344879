/*
 * Fills a caller's table with the game's achievements, brings it up to date with what Steam
 * reports and sends unlocks back. The table starts with titles derived from the API names; the
 * constructor keeps a pointer to it and requests the statistics, and the answer overwrites the
 * records in place. That answer also opens the way for Unlock. The caller owns the table and has
 * to keep it alive as long as the object.
 */
#include "game/flow/XSteamAchievements.h"

#include "core/XTrace.h"
#include "platform/steam/SteamServices.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

struct GameAchievement {
    int32_t number;
    const char* apiName;
};

// Numbers 2 and 22 are not used.
const GameAchievement kGameAchievements[XSteamAchievements::kAchievementCount] = {
    {0, "ACHV_ID_HOLOGRAM_RIDER"},      {1, "ACHV_ID_SHARP_SHOOTER"},      {3, "ACHV_ID_JUMP_KILL"},
    {4, "ACHV_ID_SCAB_DESTROYER"},      {5, "ACHV_ID_DOUBLE_KILL"},        {6, "ACHV_ID_QUICK_KILL"},
    {7, "ACHV_ID_EPIC_CHAMPION"},       {8, "ACHV_ID_GREEN_THUMB"},        {9, "ACHV_ID_INVINCIBLE"},
    {10, "ACHV_ID_AERIAL_ARTISTRY"},    {11, "ACHV_ID_CIRQUE_DU_VODU"},    {12, "ACHV_ID_ESSENCE_HUNTER"},
    {13, "ACHV_ID_SCAB_COLLECTOR"},     {14, "ACHV_ID_BOMB_BLASTER"},      {15, "ACHV_ID_HOLOGRAM_MODDER"},
    {16, "ACHV_ID_TURRET_FOE"},         {17, "ACHV_ID_DEFUSER"},           {18, "ACHV_ID_LUCK_OF_THE_VODU"},
    {19, "ACHV_ID_TERRAFORM1"},         {20, "ACHV_ID_TERRAFORM2"},        {21, "ACHV_ID_TERRAFORM3"},
    {23, "ACHV_ID_TERRAFORM_MASTER"},   {24, "ACHV_ID_VODU_IN_CHAINS"},    {25, "ACHV_ID_BRAINIAC"},
    {26, "ACHV_ID_LIBERATOR"},          {27, "ACHV_ID_CONTAGION"},         {28, "ACHV_ID_DEATH_BY_FIRE"},
    {29, "ACHV_ID_SCABS_BEHIND"},       {30, "ACHV_ID_GOAL_ORIENTED"},     {31, "ACHV_ID_EVEN_MORE_PERFECT"},
    {32, "ACHV_ID_GRAVITY_DEFYING"},    {33, "ACHV_ID_COMPLETIONIST"},     {34, "ACHV_ID_BRAIN_SURGERY"},
    {35, "ACHV_ID_AIRBORNE_KILLER"},    {36, "ACHV_ID_AERIAL_DOMINATOR"},  {37, "ACHV_ID_WASTE_NOT"},
    {38, "ACHV_ID_HEAD_HUNTER"},        {39, "ACHV_ID_DEEP_PURPLE"},       {40, "ACHV_ID_SWEET_CHILD_BRAIN"},
    {41, "ACHV_ID_SKY_IS_THE_LIMIT"},   {42, "ACHV_ID_MEGA_SPEED_KILL"},   {43, "ACHV_ID_GOAL_OBSESSED"},
    {44, "ACHV_ID_NO_TIME_TO_HEAL"},    {45, "ACHV_ID_TIME_ESSENCE"},      {46, "ACHV_ID_INSANE_BRAIN"},
    {47, "ACHV_ID_BRAIN_FREEZE"},
};

// "ACHV_ID_HOLOGRAM_RIDER" reads "Hologram Rider".
void EnglishTitle(const char* apiName, char (&out)[128])
{
    // The prefix is skipped without a check, so each name in kGameAchievements has to begin with
    // it.
    const char* words = apiName + std::strlen("ACHV_ID_");
    size_t at = 0;
    bool wordStart = true;
    // Stopping one short of the buffer keeps room for the terminator: at most 127 characters of
    // 128.
    for (const char* c = words; *c && at + 1 < sizeof(out); ++c) {
        if (*c == '_') {
            out[at++] = ' ';
            wordStart = true;
            continue;
        }
        // tolower needs a value in the range of unsigned char, and a plain char could be negative.
        const unsigned char letter = static_cast<unsigned char>(*c);
        out[at++] = static_cast<char>(wordStart ? letter : std::tolower(letter));
        wordStart = false;
    }
    out[at] = '\0';
}

// Copies at most N - 1 bytes and ends them with a zero, so an overlong Steam text is cut to fit:
// 127 bytes of a name, 255 of a description.
template <size_t N>
void CopyCut(char (&out)[N], const std::string& text)
{
    const size_t count = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(out, text.data(), count);
    out[count] = '\0';
}

} // namespace

void XSteamAchievements::FillGameTable(XAchievementRecord (&table)[kAchievementCount])
{
    for (int i = 0; i < kAchievementCount; ++i) {
        table[i] = XAchievementRecord();
        table[i].m_nNumber = kGameAchievements[i].number;
        table[i].m_pchApiName = kGameAchievements[i].apiName;
        EnglishTitle(kGameAchievements[i].apiName, table[i].m_szName);
    }
}

XSteamAchievements::XSteamAchievements(XAchievementRecord* table, int count)
{
    // The listeners are registered before the logon check, so the destructor has three ids to
    // remove in either case.
    m_Callbacks[0] = steam::Listen<steam::UserStatsReceived>(
        [this](const steam::UserStatsReceived& stats) { OnStatsReceived(stats); });
    // Stored statistics and achievements need nothing of the game.
    m_Callbacks[1] = steam::Listen<steam::UserStatsStored>([](const steam::UserStatsStored&) {});
    m_Callbacks[2] = steam::Listen<steam::UserAchievementStored>([](const steam::UserAchievementStored&) {});
    if (!steam::IsUserLoggedOn())
        return;
    m_nGameId = steam::GetAppID();
    m_pTable = table;
    m_nCount = table ? count : 0;
    // Requested last, so that the game id and the table are in place when the answer reaches
    // OnStatsReceived.
    steam::RequestCurrentStats();
}

XSteamAchievements::~XSteamAchievements()
{
    // The first listener captures this, so it must be gone before the object is.
    for (steam::CallbackId id : m_Callbacks)
        steam::Unlisten(id);
}

const XAchievementRecord* XSteamAchievements::GetRecord(int index) const
{
    return index >= 0 && index < m_nCount ? &m_pTable[index] : nullptr;
}

void XSteamAchievements::OnStatsReceived(const steam::UserStatsReceived& stats)
{
    // Steam can report the statistics of another game through the same callback, hence the
    // comparison of ids.
    if (m_nGameId == 0 || stats.gameId != m_nGameId || stats.result != steam::kResultOK)
        return;
    TraceMessage("Received stats and achievements from Steam");
    m_bReceived = true;
    for (int i = 0; i < m_nCount; ++i) {
        XAchievementRecord& record = m_pTable[i];
        steam::GetAchievement(record.m_pchApiName, &record.m_bAchieved);
        // A service without display texts leaves the English title.
        const std::string name = steam::GetAchievementDisplayAttribute(record.m_pchApiName, "name");
        if (!name.empty())
            CopyCut(record.m_szName, name);
        CopyCut(record.m_szDescription, steam::GetAchievementDisplayAttribute(record.m_pchApiName, "desc"));
    }
}

bool XSteamAchievements::Unlock(const char* steamName)
{
    if (!m_bReceived || !steamName)
        return false;
    // SetAchievement changes Steam's local state and StoreStats sends it to the server. The
    // record's m_bAchieved stays as it was until statistics are received again.
    steam::SetAchievement(steamName);
    return steam::StoreStats();
}
