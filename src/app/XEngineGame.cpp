/*
 * Makes and publishes the managers, measures frame time, runs slow motion and parses the settings
 * text. Settings and any run seed have to be in place before the managers are created, because
 * creation reads the script memory limit and the twister seeds. Each frame StepTime picks a
 * counter value and AdvanceFrameClock turns it into seconds, moves real time, updates the
 * slow-motion scale and then moves game time by that scale. A slow-motion effect is a small state
 * machine around m_EffectTimer, and ResetTimeScale is both its starting point and its end.
 */
#include "app/XEngineGame.h"

#include "app/XManagerLifecycle.h"
#include "camera/XCameraMgr.h"
#include "core/XFile.h"
#include "core/XGlobalManagers.h"
#include "core/XKeyValueScanner.h"
#include "core/XMemory.h"
#include "core/XRandom.h"
#include "core/XTextConvert.h"
#include "core/XVarStore.h"
#include "game/actors/XAmmunitionMgr.h"
#include "game/enemies/XAI.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/items/XInventory.h"
#include "hud/XInterfaceMgr.h"
#include "input/XControlMgrWin32.h"
#include "net/XDistributedObjectManager.h"
#include "physics/XPhysXSystem.h"
#include "platform/os/File.h"
#include "platform/os/PerformanceCounter.h"
#include "platform/os/SystemInfo.h"
#include "app/XEngineWin32.h"
#include "menus/XMenuScreen.h"
#include "audio/XGameSound.h"
#include "render/XDecalMgr.h"
#include "render/XFontSystem.h"
#include "render/XGraphics.h"
#include "scene/XSceneDecalObjects.h"
#include "scene/XSceneLightList.h"
#include "scene/XSceneWin32.h"
#include "script/XScriptSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

XEngineGame::XEngineGame()
{
    ResetTimeScale();
}

XEngineGame::~XEngineGame()
{
    // The distributed objects go before the physics system. The other managers published below are
    // not deleted here.
    DeleteManager(g_pDistributedObjectMgr, "XDistributedObjectManager");
    DeleteManager(g_pPhysics, "XPhysXSystem");
}

// The pointer is only kept: the profile stays owned by m_Profiles. Null is allowed and gives the
// menu host's profile an empty name, since the buffer starts zeroed.
void XEngineGame::SetCurrentProfile(XProfileSavedGamePC* profile)
{
    m_pCurrentProfile = profile;
    char name[XSavedGamePC::kNameCapacity * 2] = {};
    if (profile)
        WideToMultiByte(name, profile->GetName().GetText(), int(sizeof(name)));
    m_MenuHost.GetProfile()->SetProfileName(name);
}

void XEngineGame::CreateCoreManagers()
{
    PublishManager(g_pCameraMgr, new XCameraMgr(), "XCameraMgr");
    PublishManager(g_pTextBatch, new XFontSystem(), "XFontSystem");
    PublishManager(g_pInterfaceMgr, new XInterfaceMgr(), "XInterfaceMgr");
    CreatePhysics();
    PublishManager(g_pScene, new XSceneWin32(), "XSceneWin32");
    PublishManager(g_pControlMgr, XControlMgrWin32::Create(), "XControlMgrWin32");
    PublishManager(g_pGameMgr, new XGameMgrWin32(TwisterSeed(kTwisterGameMgr)), "XGameMgrWin32");
    // The scene is initialised only after the control and game managers are published, and the
    // party is attached to it after that.
    g_pScene->Initialize();
    g_pParty = &m_Party;
    g_pScene->SetParty(&m_Party);
    // Last, so that the time spent building the managers is not measured as part of the first
    // frame.
    RestartFrameClock();
}

void XEngineGame::CreateGameManagers()
{
    if (g_pGraphics)
        m_FieldOfView.DeriveVertical(g_pGraphics->m_fAspectRatio);
    PublishManager(g_pSceneLightList, new XSceneLightList(), "XSceneLightList");
    PublishManager(g_pAI, new XAI(), "XAI");
    PublishManager(g_pAmmunitionMgr, new XAmmunitionMgr(), "XAmmunitionMgr");
    PublishManager(g_pDecalMgr, new XDecalMgr(), "XDecalMgr");
    g_pDecalMgr->SetObjects(&XSceneDecalObjects::Get());
    XSoundStartupParams sound;
    sound.m_pPaths = &GetPathState();
    sound.m_output = m_SoundOutput;
    // The callback captures nothing and looks the engine up when it is called, so a media error
    // reported while no engine is published is dropped.
    sound.m_reportMediaError = [](const char* /*path*/) {
        if (g_pEngine)
            static_cast<XEngine*>(g_pEngine)->ReportMediaError();
    };
    PublishManager(g_pGameSound, new XGameSound(sound), "XGameSound");
    if (OpenGlobalScriptState(nullptr, &GetPathState())) {
        TraceMessage("create global Lua state");
        // Clamped before the shift, so zero or a negative setting gives 1 MiB and 1000 gives 256
        // MiB. The default of 8 becomes 8 << 20 = 8388608 bytes.
        g_pScriptSystem->SetMemoryLimit(size_t(std::clamp(m_nScriptMemoryMiB, 1, 256)) << 20);
    }
    PublishManager(g_pInventory, new XInventory(), "XInventory");
    PublishManager(g_pVarStore, new XVarStore(), "XVarStore");
    g_pVarStore->Init(1024, 256, 512, 16);
    PublishManager(g_pDistributedObjectMgr, new XDistributedObjectManager(), "XDistributedObjectManager");
    g_pDistributedObjectMgr->SeedRandom(TwisterSeed(kTwisterDistributedObjects));
}

uint32_t XEngineGame::SharedGeneratorSeed() const
{
    return m_bSeeded ? m_nRunSeed : static_cast<uint32_t>(std::time(nullptr));
}

// With a run seed each stream number gives its own repeatable seed. Without one the stream number
// plays no part.
uint32_t XEngineGame::TwisterSeed(uint32_t stream) const
{
    return m_bSeeded ? DeriveSeed(m_nRunSeed, stream) : os::GetTickCount();
}

void XEngineGame::RestartFrameClock()
{
    m_nCounterNow = os::QueryPerformanceCounter();
    m_nCounterLast = m_nCounterNow;
    m_nCounterDelta = 0;
    m_nCounterTotal = 0;
}

bool XEngineGame::StepTime()
{
    // A fixed step is counted from the last counter value, so the real time that passed is
    // ignored. With 0.0000001 seconds per count, a step of 0.02 s adds 200000 counts. Without a
    // valid seconds-per-count value the division is impossible and the measured counter is used.
    if (m_fFixedFrameStep > 0.0f && m_fSecondsPerCount > 0.0f) {
        const int64_t counts = std::llround(static_cast<double>(m_fFixedFrameStep) / m_fSecondsPerCount);
        return AdvanceFrameClock(m_nCounterLast + counts);
    }
    return AdvanceFrameClock(os::QueryPerformanceCounter());
}

bool XEngineGame::AdvanceFrameClock(int64_t counterNow)
{
    m_nCounterNow = counterNow;
    m_nCounterDelta = m_nCounterNow - m_nCounterLast;
    if (m_nCounterDelta < 0) {
        // The counter went backwards (processors whose counters disagree): a zero step, and
        // one processor from now on.
        m_nCounterNow = m_nCounterLast;
        m_nCounterDelta = 0;
        if (os::ProcessorCount() > 1)
            os::PinCurrentThreadToFirstProcessor();
    }
    // After a backwards reading this stays at the older, higher value, so following frames also
    // step by zero until the counter has passed it. The total therefore never shrinks.
    m_nCounterLast = m_nCounterNow;
    m_nCounterTotal += m_nCounterDelta;

    float raw = static_cast<float>(m_nCounterDelta) * m_fSecondsPerCount;
    // A zero delta stays zero even with a fixed step; a positive one lasts exactly the fixed step,
    // whatever its size.
    if (m_fFixedFrameStep > 0.0f && m_nCounterDelta > 0)
        raw = m_fFixedFrameStep;  // exact, not the counter's rounding
    m_Clocks.AdvanceRealTime(raw);
    // Before the game clock moves, so that this frame already runs at the new scale.
    UpdateTimeScale();
    const bool paused = g_pInterfaceMgr && g_pInterfaceMgr->IsPaused();
    return m_Clocks.AdvanceGameTime(raw, m_fTimeScale, paused);
}

void XEngineGame::StartTimeScaleEffect(float scale, float hold, float rampIn, float rampOut, const char* startCue,
                                       const char* endCue)
{
    // A scale or hold of practically zero is refused, and an effect already running goes on
    // untouched. Otherwise the new effect replaces the running one and ramps in from 1 again.
    if (std::fabs(scale) <= 1e-6f || std::fabs(hold) <= 1e-6f)
        return;
    m_nEffectState = TIME_SCALE_RAMP_IN;
    m_fEffectScale = scale;
    // The timer runs on game time: each phase is converted with its average scale.
    const float averageRampScale = scale + std::fabs(1.0f - scale) * 0.5f;
    // For example, scale 0.25 with a hold of 2 s and ramps of 1 s gives an average ramp scale of
    // 0.25 + 0.75 * 0.5 = 0.625, so the hold becomes 0.5 and each ramp 0.625 on the timer.
    m_fEffectHold = scale * hold;
    m_fEffectRampIn = averageRampScale * rampIn;
    m_fEffectRampOut = averageRampScale * rampOut;
    m_strEffectStartCue = startCue ? startCue : "";
    m_strEffectEndCue = endCue ? endCue : "";
    m_EffectTimer.Start();
}

// Moves the effect through ramp in, hold and ramp out, restarting the timer at each change so that
// elapsed counts from the start of the phase. At most one change happens per call.
void XEngineGame::UpdateTimeScale()
{
    if (!m_EffectTimer.IsRunning())
        return;
    const float elapsed = m_EffectTimer.GetElapsed();
    switch (m_nEffectState) {
    case TIME_SCALE_RAMP_IN:
        // The test for a zero length comes first and keeps the division below from running. On the
        // change to hold the scale keeps its last value until the next call sets it.
        if (std::fabs(m_fEffectRampIn) <= 1e-6f || elapsed >= m_fEffectRampIn) {
            m_nEffectState = TIME_SCALE_HOLD;
            m_EffectTimer.Start();
        } else {
            const float a = elapsed / m_fEffectRampIn;
            m_fTimeScale = m_fEffectScale * a + (1.0f - a);
        }
        break;
    case TIME_SCALE_HOLD:
        m_fTimeScale = m_fEffectScale;
        if (m_EffectTimer.IsRunning() && elapsed >= m_fEffectHold) {
            m_nEffectState = TIME_SCALE_RAMP_OUT;
            m_EffectTimer.Start();
        }
        break;
    case TIME_SCALE_RAMP_OUT:
        if (std::fabs(m_fEffectRampOut) <= 1e-6f || elapsed >= m_fEffectRampOut) {
            ResetTimeScale();
        } else {
            // Mirrors the ramp in: with an effect scale of 0.25, halfway gives 0.5 + 0.5 * 0.25 =
            // 0.625. The end of the phase resets to exactly 1, so no rounding error is left in the
            // scale.
            const float c = elapsed / m_fEffectRampOut;
            m_fTimeScale = c + (1.0f - c) * m_fEffectScale;
        }
        break;
    default: break;
    }
}

// Can be called in any phase: it drops the effect and puts the scale to 1 at once, without a ramp.
void XEngineGame::ResetTimeScale()
{
    m_nEffectState = TIME_SCALE_RAMP_IN;
    m_fEffectScale = 0.0f;
    m_fEffectHold = 0.0f;
    m_fEffectRampIn = 0.0f;
    m_fEffectRampOut = 0.0f;
    m_EffectTimer.Reset();
    m_fTimeScale = 1.0f;
}

void XEngineGame::UnloadLevel()
{
    // The AI manager is deleted whole, while the scene manager stays and only gives up its area.
    DeleteManager(g_pAI, "XAI");
    if (g_pScene)
        g_pScene->ReleaseArea();
}

void XEngineGame::CreatePhysics()
{
    if (!g_pPhysics)
        PublishManager(g_pPhysics, new XPhysXSystem(), "XPhysXSystem");
}

// Case is ignored, so "Alpha" is taken if "ALPHA" exists. The given profile is left out of the
// comparison so that it may keep its own name; pass null to check against all of them.
bool XEngineGame::IsProfileNameFree(const XWString& name, const XProfileSavedGamePC* profile) const
{
    for (auto* node = m_Profiles.GetHead(); node; node = node->next) {
        const XProfileSavedGamePC* other = node->value.Get();
        if (other && other != profile && other->GetName().CompareNoCase(name.GetText()) == 0)
            return false;
    }
    return true;
}

void XEngineGame::ReadEngineSettings()
{
    // The choice is made by existence alone: if "qdv.0" is there but cannot be read, "qdv.ini" is
    // not tried. A failed read turns archive mode off and leaves the other settings as they were.
    const char* path = os::GetFileAttributes("qdv.0") != os::INVALID_FILE_ATTRIBUTES ? "qdv.0" : "qdv.ini";
    std::string text;
    if (!os::ReadWholeFile(path, text)) {
        ReportUnreadableFile(path);
        m_PathState.m_bArchiveMode = false;
        return;
    }
    ParseEngineSettings(text.data(), text.size());
}

namespace {

// The result says whether the key was found, not whether the flag is set. A value other than 1
// clears the flag, and a missing key leaves it alone.
bool IsOne(const char*& cursor, const char* end, const char* key, bool& flag)
{
    int value = 0;
    if (!ReadIntValue(cursor, end, key, value))
        return false;
    flag = value == 1;
    return true;
}

int DisplayModeOf(const XString& text)
{
    if (text.CompareNoCase("WideScreen") == 0)
        return 2;
    if (text.CompareNoCase("StandardDef") == 0)
        return 1;
    return 0;
}

} // namespace

// Lines outside a "QDV" section are skipped. Several sections are allowed, and a key given twice
// keeps its last value.
void XEngineGame::ParseEngineSettings(const char* text, size_t length)
{
    const char* cursor = text;
    const char* end = text + length;
    while (cursor < end) {
        if (!MatchSection(cursor, end, "QDV")) {
            if (!NextLine(cursor, end))
                break;
            continue;
        }
        int depth = 0;
        // Each continue goes to the test on depth, so the opening brace must be the first thing
        // matched after the section name; otherwise the loop ends after one pass. Keys inside
        // nested braces are read like the others.
        do {
            if (MatchOpenBrace(cursor, end)) {
                if (cursor >= end)
                    break;
                ++depth;
                continue;
            }
            if (MatchCloseBrace(cursor, end)) {
                --depth;
                continue;
            }
            XString displayMode;
            // The chain stops at the first key that matches, and the loop then starts over from
            // the moved cursor.
            if (IsOne(cursor, end, "DVD", m_PathState.m_bArchiveMode) || IsOne(cursor, end, "CompileEffects", m_bCompileEffects)
                || IsOne(cursor, end, "ReadLocalizedTextFromDisk", m_bReadLocalizedTextFromDisk)
                || IsOne(cursor, end, "ReadDatabaseFromDisk", m_bReadDatabaseFromDisk)
                || ReadStringValue(cursor, end, "Build", m_strBuild)
                || IsOne(cursor, end, "EnableResourceThreadTracking", m_bResourceThreadTracking)
                || IsOne(cursor, end, "VSync", m_bVSync) || ReadIntValue(cursor, end, "CameraPassMode", m_nCameraPassMode)
                || ReadIntValue(cursor, end, "ScriptMemoryMiB", m_nScriptMemoryMiB)
                || ReadStringValue(cursor, end, "LaunchApp", m_strLaunchApp))
                continue;
            if (ReadStringValue(cursor, end, "DisplayMode", displayMode)) {
                m_nDisplayMode = DisplayModeOf(displayMode);
                continue;
            }
            // Unknown lines are passed over. When no line follows, the cursor is put at the end so
            // that both loops stop.
            if (!NextLine(cursor, end))
                cursor = end;
        } while (depth > 0 && cursor < end);
    }
}
