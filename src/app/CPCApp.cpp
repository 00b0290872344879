/*
 * Takes the application from start-up to exit and holds what outlives a single engine.
 * InitInstance works in a fixed order: instance lock, settings, run options, backends, graphics,
 * main frame, and then it lets the game thread go. That thread's answer comes back as a thread
 * message and ends in OnEngineReady, which sets the area and marks the engine as running.
 * OpenDocumentFile repeats the graphics and game-thread part for another project, while the
 * backends, settings and frame stay. ExitInstance saves the shell settings and gives up the frame
 * before the lock.
 */
#include "app/CPCApp.h"

#include "app/CMainFrame.h"
#include "app/KelsuCrashHandler.h"
#include "app/RenderWindowInputHook.h"
#include "app/XEngineLock.h"
#include "app/XEngineWin32.h"
#include "app/XFrameRateDisplay.h"
#include "app/XManagerLifecycle.h"
#include "app/XToolsBatchFile.h"
#include "core/XGlobalManagers.h"
#include "core/XMessageBox.h"
#include "core/XNumberText.h"
#include "core/XPath.h"
#include "core/XTrace.h"
#include "game/flow/XSteamWorksMgr.h"
#include "menus/XResultsHud.h"
#include "platform/app/ProcessSignals.h"
#include "platform/os/LastError.h"
#include "render/XGraphicsWin32.h"
#include "scene/XArea.h"
#include "scene/XSceneWin32.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Shown both when the engine reports a failed load and when OpenDocumentFile cannot start a new
// game thread.
const char* const kLoadErrorsText = "There were errors encountered during loading. Please fix them before continuing.";


namespace {

constexpr const char* kSection = "Settings";
constexpr const char* kRunSection = "Run";

// The render window's close turns the engine off.
void OnRenderWindowClose()
{
    // The window can close while there is no engine, hence the test. The engine is only marked as
    // stopped here, not deleted.
    if (g_pEngine) {
        g_pEngine->m_bWorldRunning = false;
        g_pEngine->m_bRunning = false;
        g_pEngine->m_bLoaded = false;
    }
}

// An empty variable counts as unset, so QDV_SEED="" falls back to the stored setting. The text
// belongs to the environment and must not be freed.
const char* Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// A screen size of 0 or less counts as 1, because std::clamp needs a high bound that is not below
// the low one. On a screen 1920 wide, 5000 becomes 1920 and 0 becomes 1.
int ClampedClientSize(int size, int screen)
{
    return std::clamp(size, 1, std::max(screen, 1));
}

// Called at start-up and again for each reload. The new object becomes g_pGraphics, and the user
// folder, if there is one, is set before the configuration is loaded.
XGraphicsWin32* CreateGraphics(const XBackendChoice& backends)
{
    auto* graphics = new XGraphicsWin32(backends.graphics, backends.graphicsOptions);
    PublishManager(g_pGraphics, static_cast<XGraphics*>(graphics), "XGraphicsWin32");
    // The lambda looks g_pEngine up at each call instead of capturing it: the graphics object is
    // made before the engine exists.
    graphics->SetWideScreenSetter([](bool wide) {
        if (g_pEngine)
            g_pEngine->SetWideScreen(wide);
    });
    XPath userFolder;
    if (XSteamWorksMgr::GetUserFolder(userFolder))
        graphics->SetUserFolder(userFolder.GetText());
    graphics->LoadConfig();
    return graphics;
}

} // namespace

// The first flag of an entry is its default, which ReadShellSettings uses when the store has no
// value. A new entry needs a larger m_ShellSettings in the header, and it is saved only if it is
// also named in kWrittenOrder in WriteShellSettings.
CPCApp::CPCApp()
    : m_ShellSettings{
          {"FrameRate", false, true},      {"Crosshair", false, true},   {"OutputViewLeft", true, false},
          {"PropertiesRight", false, false}, {"IsolateSel", true, true}, {"Lighting", true, true},
          {"LightVolumes", false, true},   {"Specular", true, true},     {"SafeArea", false, true},
          {"ScriptMsgs", false, true},     {"ShowRTGStats", false, false}, {"LookInvertX", false, true},
          {"LookInvertY", false, true},
      }
{
    g_pApp = this;
}

// The frame goes first, while the display is still set. The message sink and the display are then
// unset before m_Backends is emptied, since both were handed out as plain pointers to objects it
// owns.
CPCApp::~CPCApp()
{
    m_pFrame.reset();
    if (m_Backends.messageSink)
        os::SetMessageSink(nullptr);
    app::SetDisplay(nullptr);
    m_Backends = XBackendChoice();
    if (g_pApp == this)
        g_pApp = nullptr;
}

void CPCApp::SetCommandLine(int argc, const char* const* argv)
{
    m_CommandLine.Parse(argc, argv);
}

bool CPCApp::InitInstance()
{
    app::InstallRequestSignals();
    // The log is opened before the instance lock is tried, so a refused start can be traced too. A
    // log that does not open does not stop the program.
    if (const char* traceLog = Environment("QDV_TRACE_LOG"); traceLog && !SetTraceLogFile(traceLog))
        TraceError("the trace log \"%s\" cannot be opened; running without it", traceLog);
    // Taken before the settings are opened and a display is chosen, so a second copy leaves with
    // exit code 1 without reaching either.
    if (m_InstanceLock.Acquire("KelsuGameWindow") != app::InstanceLock::Result::Acquired) {
        TraceError("not starting: %s", m_InstanceLock.GetError().c_str());
        m_exitCode = 1;
        return false;
    }

    m_strViewClass = "QdvGameView";
    m_Settings.Open("QDV", "Kelsu");
    if (m_Settings.GetReadError() != 0)
        TraceError("the settings \"%s\" are not read (%s): the defaults are used and the file is left as it is",
                   m_Settings.GetPath().c_str(),
                   os::ErrorText(m_Settings.GetReadError()));
    ReadShellSettings();
    // The frame rate shows from the start when it was left on.
    XFrameRateDisplay::SetShown(GetShellSetting("FrameRate"));
    // The score-posting program of the results' Share: all of it from the settings, the
    // secret handed to the program on its standard input.
    XResultsHud::SetShareSettings({m_Settings.GetString("Share", "Program", ""),
                                   m_Settings.GetString("Share", "ApplicationId", ""),
                                   m_Settings.GetString("Share", "ApplicationSecret", ""),
                                   m_Settings.GetString("Share", "WebAddress", ""),
                                   m_Settings.GetString("Share", "PictureAddress", "")});
    // Provisional values: CreateMainFrame sets both again once the stored size and the full-screen
    // choice are known.
    m_nClientWidth = g_nClientWidth;
    m_nClientHeight = g_nClientHeight;

    ReadRunOptions();
    // The script is read before any backend or window exists, so a refusal has none of them to
    // take down. The error also goes to standard error, where it is seen without a trace log.
    if (!m_RunOptions.inputScriptPath.empty()) {
        XString error;
        if (!m_RunOptions.inputScript.Load(m_RunOptions.inputScriptPath.c_str(), error)) {
            // A script that does not read would play a different run: nothing starts.
            TraceError("not starting: %s", error.GetText());
            std::fprintf(stderr, "qdv: %s\n", error.GetText());
            m_exitCode = 1;
            return false;
        }
    }
    // m_Backends owns the display and the sink, and the two calls below pass on bare pointers, so
    // it must not be replaced while they are set. The display has to be in place before the frame
    // code asks it for metrics.
    m_Backends = ChooseBackends(m_RunOptions);
    app::SetDisplay(m_Backends.display.get());
    if (m_Backends.messageSink)
        os::SetMessageSink(m_Backends.messageSink.get());
    const bool headless = m_Backends.display->IsHeadless();
    TraceMessage("display: %s", headless ? "headless" : "SDL");
    if (headless && m_RunOptions.frameCount == 0)
        std::fprintf(stderr, "qdv: running without a display; Ctrl+C or SIGTERM stops it\n");

    XGraphicsWin32* graphics = CreateGraphics(m_Backends);
    // The hooks are set on the class, not on this object, so OpenDocumentFile does not set them
    // again for its new device.
    XGraphicsWin32::SetRenderWindowHooks(RenderWindowInputHook, OnRenderWindowClose);
    // Without a configuration the global client size stays as it is and m_bFullScreen keeps its
    // default, true.
    if (graphics->HasConfig()) {
        // Clamped to the screen before any arithmetic: the frame's sums below would overflow
        // on the sizes a damaged file can hold.
        app::Display& display = app::GetDisplay();
        g_nClientWidth = ClampedClientSize(graphics->GetConfigWidth(), display.GetSystemMetric(app::SM_CXSCREEN));
        g_nClientHeight = ClampedClientSize(graphics->GetConfigHeight(), display.GetSystemMetric(app::SM_CYSCREEN));
        m_bFullScreen = graphics->GetConfigFullScreen();
    }
    if (!CreateMainFrame())
        return false;
    app::SetWindowText(m_pFrame->GetSafeHandle(), "Kelsu");
    // The game thread is let go only here, when the graphics and a placed main frame exist for it
    // to work with. Its result arrives later as kMessageEngineReady.
    m_pFrame->GetView().ResumeGameThread();
    // The command line opens nothing; the game cursor is the display's own.
    m_bInitialized = true;
    return true;
}

bool CPCApp::CreateMainFrame()
{
    app::Display& display = app::GetDisplay();
    const int screenWidth = display.GetSystemMetric(app::SM_CXSCREEN);
    const int screenHeight = display.GetSystemMetric(app::SM_CYSCREEN);
    // Full screen ignores the stored size. The members are set before CreateFrame, the globals
    // only once the frame exists.
    if (m_bFullScreen) {
        m_nClientWidth = screenWidth;
        m_nClientHeight = screenHeight;
    }
    m_pFrame = std::make_unique<CMainFrame>();
    SetMainWnd(m_pFrame.get());
    if (!m_pFrame->CreateFrame(m_bFullScreen)) {
        // The main window pointer is cleared before the frame is destroyed, so the application
        // never holds a pointer to a dead window.
        SetMainWnd(nullptr);
        m_pFrame.reset();
        return false;
    }

    app::WindowPlacement placement;
    placement.showCmd = app::SW_SHOWNORMAL;
    if (m_bFullScreen) {
        g_nClientWidth = screenWidth;
        g_nClientHeight = screenHeight;
        int left = 0, top = 0;
        GetTaskbarOffset(left, top);
        // The placement leaves the taskbar offset out and GetClipRect adds it back. With an offset
        // of 0 on a 1920 by 1080 screen this is 0, 0, 1920, 1080.
        placement.normalPosition = app::Rect{-left, -top, -left + screenWidth, -top + screenHeight};
    } else {
        m_nClientWidth = g_nClientWidth;
        m_nClientHeight = g_nClientHeight;
        const int frame = display.GetSystemMetric(app::SM_CXDLGFRAME);
        // The outer size is built from the client size: a border on the left and right, one at the
        // bottom, and the caption on top. With a border of 3 and a caption of 20, a client area of
        // 1280 by 720 gives 1286 by 743.
        const int width = m_nClientWidth + 2 * frame;
        const int height = m_nClientHeight + frame + display.GetSystemMetric(app::SM_CYCAPTION);
        // 100 pixels in from the corner where the screen has the room, else as far in as it fits.
        const auto inset = [](int screen, int size) { return screen > 0 ? std::clamp(screen - size, 0, 100) : 100; };
        // On a screen 1920 wide a width of 1286 leaves 634, cut to 100. If only 20 pixels are left
        // the inset is 20, and a window larger than the screen starts at 0, so its top left corner
        // stays visible. A screen size of 0 gives 100.
        const int x = inset(screenWidth, width);
        const int y = inset(screenHeight, height);
        placement.normalPosition = app::Rect{x, y, x + width, y + height};
    }
    app::SetWindowPlacement(m_pFrame->GetSafeHandle(), placement);
    app::ShowWindow(m_pFrame->GetSafeHandle(), app::SW_SHOWNORMAL);
    return true;
}

int CPCApp::ExitInstance()
{
    // A start that failed part way never set m_bInitialized, so it does not write its values over
    // the stored ones.
    if (m_bInitialized)
        WriteShellSettings();
    // A failed load turns an exit code of 0 into 1 but does not replace a code that was already
    // set.
    if (m_bLoadFailed && m_exitCode == 0)
        m_exitCode = 1;
    m_pFrame.reset();
    SetMainWnd(nullptr);
    // Released after the settings are written and the frame is gone, so the next copy cannot start
    // between those steps.
    m_InstanceLock.Release();
    return Application::ExitInstance();
}

// For each option a non-empty environment variable wins over the stored value, and the stored
// value over the default. Stored texts are kept in named strings because the parsers are given
// their c_str(), which must stay valid during the call.
void CPCApp::ReadRunOptions()
{
    const char* headless = Environment("QDV_HEADLESS");
    // Only the value 1 turns this on; a stored 2 leaves it off.
    m_RunOptions.headless = headless ? TextToInt(headless) == 1 : m_Settings.GetInt(kRunSection, "Headless", 0) == 1;
    const char* graphics = Environment("QDV_GRAPHICS");
    const std::string storedGraphics = m_Settings.GetString(kRunSection, "Graphics", "");
    m_RunOptions.graphicsForced = GfxParseBackendName(graphics ? graphics : storedGraphics.c_str(), m_RunOptions.graphics);
    const char* frames = Environment("QDV_FRAME_COUNT");
    m_RunOptions.frameCount = frames ? TextToInt(frames) : m_Settings.GetInt(kRunSection, "FrameCount", 0);
    // A negative count becomes 0, which InitInstance treats as a run without a set number of
    // frames.
    if (m_RunOptions.frameCount < 0)
        m_RunOptions.frameCount = 0;
    const char* step = Environment("QDV_FIXED_FRAME_STEP");
    const std::string stored = m_Settings.GetString(kRunSection, "FixedFrameStep", "0");
    m_RunOptions.fixedFrameStep = TextToFloat(step ? step : stored.c_str());
    // The condition is written as a negated range so that NaN, which fails every comparison, is
    // refused too. A step of 0.02 stays, while 2 and -1 both become 0.
    if (!(m_RunOptions.fixedFrameStep > 0.0f && m_RunOptions.fixedFrameStep <= 1.0f))
        m_RunOptions.fixedFrameStep = 0.0f;
    const char* seed = Environment("QDV_SEED");
    const std::string storedSeed = m_Settings.GetString(kRunSection, "Seed", "");
    m_RunOptions.seeded = ParseRunSeed(seed ? seed : storedSeed.c_str(), m_RunOptions.seed);
    // Reported only when some text was given; a seed that is simply absent is no mistake.
    if (!m_RunOptions.seeded && (seed || !storedSeed.empty()))
        TraceMessage("run option Seed ignored: \"%s\" is not a 32-bit number", seed ? seed : storedSeed.c_str());
    const char* frameHash = Environment("QDV_FRAME_HASH");
    m_RunOptions.traceFrameState =
        frameHash ? TextToInt(frameHash) == 1 : m_Settings.GetInt(kRunSection, "FrameHash", 0) == 1;
    const char* steamEnabled = Environment("QDV_STEAM");
    // The opposite of Headless: it is on by default, and any number other than 0 keeps it on.
    m_RunOptions.steamEnabled =
        steamEnabled ? TextToInt(steamEnabled) != 0 : m_Settings.GetInt(kRunSection, "Steam", 1) != 0;
    const char* language = Environment("QDV_STEAM_LANGUAGE");
    m_RunOptions.steamLanguage = language ? language : m_Settings.GetString(kRunSection, "SteamLanguage", "english");
    const char* picture = Environment("QDV_PICTURE");
    m_RunOptions.picturePath = picture ? picture : m_Settings.GetString(kRunSection, "Picture", "");
    const char* pictureFrames = Environment("QDV_PICTURE_FRAMES");
    const std::string storedFrames = m_Settings.GetString(kRunSection, "PictureFrames", "");
    const char* framesText = pictureFrames ? pictureFrames : storedFrames.c_str();
    // Empty text skips the parser, so an unset list leaves pictureFrames as it was and traces
    // nothing.
    if (*framesText && !ParseRunFrameList(framesText, m_RunOptions.pictureFrames))
        TraceMessage("run option PictureFrames ignored: \"%s\" is not a list of ascending frames", framesText);
    // A whole-number option's text that is no number, or out of its range, leaves its default.
    const auto intOption = [this](const char* variable, const char* name, int low, int high, int fallback,
                                  const char* range) {
        const char* given = Environment(variable);
        const std::string stored = m_Settings.GetString(kRunSection, name, "");
        std::string refusal;
        const int value = ReadRunIntOption(name, given ? given : stored.c_str(), low, high, fallback, range, refusal);
        if (!refusal.empty())
            TraceError("%s", refusal.c_str());
        return value;
    };
    // The cast loses nothing, as the upper limit of 65535 is the largest value a uint16_t holds.
    m_RunOptions.networkPort = uint16_t(intOption("QDV_NET_PORT", "NetPort", 0, 65535, 10000, "a port"));
    const char* browse = Environment("QDV_NET_BROWSE");
    m_RunOptions.networkBrowse = browse ? browse : m_Settings.GetString(kRunSection, "NetBrowse", "");
    const char* session = Environment("QDV_NET_SESSION");
    m_RunOptions.networkSession = session ? session : m_Settings.GetString(kRunSection, "NetSession", "");
    m_RunOptions.networkPlayers = intOption("QDV_NET_PLAYERS", "NetPlayers", 2, 8, 2, "2 to 8 players");
    // -1: the match options' own limit.
    m_RunOptions.networkFragLimit = intOption("QDV_NET_FRAG_LIMIT", "NetFragLimit", -1, 50, -1, "0 to 50 kills");
    const char* startArea = Environment("QDV_START_AREA");
    m_RunOptions.startArea = startArea ? startArea : m_Settings.GetString(kRunSection, "StartArea", "");
    const char* inputScript = Environment("QDV_INPUT_SCRIPT");
    m_RunOptions.inputScriptPath = inputScript ? inputScript : m_Settings.GetString(kRunSection, "InputScript", "");
}

void CPCApp::ReadShellSettings()
{
    m_nGameWindow = m_Settings.GetInt(kSection, "GameWindow", 0);
    m_nMouseMult = m_Settings.GetInt(kSection, "MouseMult", 1);
    // The current value serves as the fallback, so a missing key keeps the constructor's default.
    // This holds only while nothing has changed the entries yet, which is why InitInstance reads
    // them early.
    for (XShellSetting& setting : m_ShellSettings)
        setting.value = m_Settings.GetInt(kSection, setting.name, setting.value ? 1 : 0) != 0;
}

void CPCApp::SaveSettingsWithoutGameThread()
{
    if (m_bInitialized)
        WriteShellSettings();
}

void CPCApp::WriteShellSettings()
{
    m_Settings.HoldWrites();   // one replacement of the file for all of them
    bool saved = m_Settings.WriteInt(kSection, "MouseMult", m_nMouseMult);
    // "saved" stands on the right of && here and below, so every write is still tried after one
    // has failed. The other way round, the first failure would skip the rest.
    saved = m_Settings.WriteString(kSection, "TimeScale", "1") && saved;
    static const char* const kWrittenOrder[] = {"IsolateSel", "FrameRate", "Crosshair", "Lighting", "LightVolumes",
                                                "Specular",   "SafeArea",  "ScriptMsgs", "LookInvertX", "LookInvertY"};
    // Settings outside this list, such as OutputViewLeft and ShowRTGStats, are read at start-up
    // but not written back here.
    for (const char* name : kWrittenOrder)
        saved = m_Settings.WriteInt(kSection, name, GetShellSetting(name) ? 1 : 0) && saved;
    saved = WriteAreaValue() && saved;
    // WriteHeld stands first so that it runs even when a single write failed; with the operands
    // swapped, such a failure would skip it and leave the writes held.
    if (!m_Settings.WriteHeld() || !saved) {
        if (m_Settings.GetReadError() != 0)
            TraceError("the settings \"%s\" are not saved: they were not read (%s) and are left as they are",
                       m_Settings.GetPath().c_str(), os::ErrorText(m_Settings.GetReadError()));
        else
            TraceError("the settings \"%s\" cannot be saved: %s", m_Settings.GetPath().c_str(),
                       os::ErrorText(os::GetLastError()));
    }
}

// The key contains the game's name, so each game remembers its own area: for a game named "Demo"
// it is "Area-Demo".
bool CPCApp::WriteAreaValue()
{
    XString name;
    name.Format("%s-%s", "Area", m_strGameName.GetText());
    return m_Settings.WriteString(kSection, name.GetText(), m_strAreaName.GetText());
}

// Names are compared without regard to case. An unknown name reads as false, so a misspelt one
// looks like a setting that is off.
bool CPCApp::GetShellSetting(const char* name) const
{
    for (const XShellSetting& setting : m_ShellSettings) {
        if (XString(setting.name).CompareNoCase(name) == 0)
            return setting.value;
    }
    return false;
}

// Changes the value in memory only; it reaches the store with the next WriteShellSettings. An
// unknown name changes nothing.
void CPCApp::SetShellSetting(const char* name, bool value)
{
    for (XShellSetting& setting : m_ShellSettings) {
        if (XString(setting.name).CompareNoCase(name) == 0)
            setting.value = value;
    }
}

// True means the message was dealt with here, even if nothing was done; false leaves it to the
// caller.
bool CPCApp::OnThreadMessage(const app::Message& message)
{
    switch (message.message) {
    case kMessageEngineReady:
        OnEngineReady(message.wParam != 0);
        return true;
    case kMessageSendToMainFrame:
        // RenderWindowInputHook uses this for its Ctrl keys: Ctrl+F arrives as WM_COMMAND with
        // kCommandToggleFrameRate, and is sent on from the application thread. The frame is tested
        // because a message may be handled when there is none.
        if (m_pFrame)
            app::SendMessage(m_pFrame->GetSafeHandle(), static_cast<uint32_t>(message.wParam),
                             static_cast<uintptr_t>(message.lParam), 0);
        return true;
    case kMessageNothing:
    case kMessageMainFrameCheck:
        return true;
    default:
        return false;
    }
}

void CPCApp::OnEngineReady(bool loadFailed)
{
    // This branch returns before the engine lock is taken, so the lock is not held while the
    // message box waits for the user. The flag makes ExitInstance return 1.
    if (loadFailed) {
        m_bLoadFailed = true;
        MessageBox(MESSAGE_BOX_ERROR, kLoadErrorsText);
        RequestClose();
        return;
    }
    // The engine belongs to the game thread: everything here touches it under the lock.
    XEngineLockScope lock;
    if (!g_pEngine)
        return;
    // A name already held by the application wins over the engine's own; only an empty one is
    // filled from the engine.
    if (m_strAreaName.GetLength() == 0)
        m_strAreaName = g_pEngine->m_strAreaName;
    else
        g_pEngine->SetAreaName(m_strAreaName.GetText());
    // The run's start area goes before the remembered one, which stays as it was.
    if (!m_RunOptions.startArea.empty())
        g_pEngine->SetAreaName(m_RunOptions.startArea.c_str());
    if (g_pScene && g_pScene->GetCurrentArea())
        m_strAreaName = g_pScene->GetCurrentArea()->GetName();
    // The engine's load has made the interface's message screen and entered the front end. The
    // local player's look inversion is the one of its profile's settings record, which the
    // settings screens edit and save; the shell's "LookInvertX" and "LookInvertY" are written
    // back as they were read.
    g_pEngine->m_bRunning = true;
    TraceMessage("engine running");
}

// Crash notices are polled here, so one from another thread waits until the loop comes round.
void CPCApp::OnLoopRound()
{
    KelsuCrashHandler::OnApplicationThread();
}

// The sound output comes from m_Backends, which outlives the engine, so an engine made after a
// reload gets the same one.
void CPCApp::CreateEngine()
{
    auto* engine = new XEngineWin32();
    PublishManager(g_pEngine, engine, "XEngineWin32");
    engine->GetPathState().m_strRootPath = m_strProjectPath;
    engine->SetSoundOutput(m_Backends.sound);
    engine->ReadEngineSettings();
}

// Frees the cursor from the area UpdateCursor confined it to, so the user can reach other windows.
// The close is posted, not sent, so the caller finishes its own work before the frame handles it.
void CPCApp::RequestClose()
{
    app::GetDisplay().ClipCursor(nullptr);
    if (m_pFrame)
        app::PostMessage(m_pFrame->GetSafeHandle(), app::WM_CLOSE, 0, 0);
}

void CPCApp::GetClipRect(app::Rect& out) const
{
    if (m_bFullScreen) {
        // Without a graphics object the rectangle is empty.
        out = app::Rect{0, 0, g_pGraphics ? g_pGraphics->m_nScreenWidth : 0,
                        g_pGraphics ? g_pGraphics->m_nScreenHeight : 0};
        return;
    }
    app::WindowPlacement placement;
    if (!m_pFrame || !app::GetWindowPlacement(m_pFrame->GetSafeHandle(), placement)) {
        out = app::Rect{};
        return;
    }
    int left = 0, top = 0;
    GetTaskbarOffset(left, top);
    // The caption is cut off the top and the borders stay in. With a caption of 20, a window at
    // 100, 100, 1386, 843 gives 100, 120, 1386, 843.
    out = placement.normalPosition;
    out.left += left;
    out.right += left;
    out.top += top + app::GetDisplay().GetSystemMetric(app::SM_CYCAPTION);
    out.bottom += top;
}

// CreateMainFrame subtracts these values and GetClipRect adds them, so the two must change
// together.
void CPCApp::GetTaskbarOffset(int& left, int& top) const
{
    // The screen origin belongs to the program's window on this platform: there is no taskbar
    // docked at the left or top to step around.
    left = 0;
    top = 0;
}

void CPCApp::PumpPendingMessages()
{
    app::Message message;
    // The peek leaves the message in the queue, because PumpMessage fetches it itself. When
    // PumpMessage returns false the loop ends, but the display and idle work below still run once.
    while (app::PeekMessage(message, false)) {
        if (!PumpMessage())
            break;
    }
    PumpDisplayAndRequests();
    OnIdle(0);
}

bool CPCApp::OpenDocumentFile(const char* path)
{
    XString file(path ? path : "");
    const int length = file.GetLength();
    // The length test comes first so that the pointer to the last four characters stays inside the
    // text. "a.PRJ" passes, "prj" does not.
    if (length < 4 || XString(file.GetText() + length - 4).CompareNoCase(".prj") != 0)
        return false;
    // The parts are joined without a separator, so m_strProjectPath must end with its own. Naming
    // the project that is already open is refused, not reloaded.
    XString current = m_strProjectPath;
    current += m_strGameName;
    current += ".prj";
    if (file.CompareNoCase(current.GetText()) == 0)
        return false;
    // The whole engine is made again, as at start-up, on a new game thread: the old thread
    // tears everything down (engine, text batch, resources, graphics device) before the new
    // one creates, starts and loads an engine and reports it ready. Deleting and re-creating
    // only part of it here would leave managers pointing at what was deleted. Without a main
    // window there is no engine to re-create, and the refusal changes nothing.
    if (!m_pFrame)
        return false;
    m_strProjectFile = file;
    // Stores the area under the current game's name before the old engine goes.
    WriteAreaValue();
    CGameView& view = m_pFrame->GetView();
    // The old thread must have finished before CreateGraphics publishes a new device; otherwise
    // its teardown could meet the new one.
    view.StopGameThread();
    CreateGraphics(m_Backends);
    // By now the old engine is gone, so a thread that does not start leaves nothing to return to
    // and the program is closed.
    if (!view.StartGameThread()) {
        MessageBox(MESSAGE_BOX_ERROR, kLoadErrorsText);
        RequestClose();
        return false;
    }
    view.ResumeGameThread();

    XToolsBatchValues values;
    values.gameName = m_strGameName;
    values.projectPath = m_strProjectPath;
    values.serverPath = m_strServerPath;
    values.gameId = m_strGameId;
    values.serverResources = m_bServerResources;
    WriteToolsBatchFile(values);
    app::SetWindowText(m_pFrame->GetSafeHandle(), "Kelsu");
    // True means the reload has begun. Whether the project loads is known only when OnEngineReady
    // is called.
    return true;
}
