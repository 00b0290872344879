#pragma once
// CPCApp, the application object (g_pApp) on the application thread. It allows one running
// copy, keeps the shell settings in the settings store (section "Settings" of
// QDV\Kelsu), opens the display (headless when there is none or when asked), creates the
// graphics device and the main window, starts the game thread, answers the game thread's
// thread messages, owns the engine lock on its side and writes the settings back at exit.
//
// The run options (XRunOptions.h) come from the environment and the section "Run" of the
// settings store. QDV_TRACE_LOG=path turns the trace log on.

#include "app/CCommandLineInfoEx.h"
#include "app/XBackendChoice.h"
#include "app/XRunOptions.h"
#include "platform/app/Application.h"
#include "platform/app/Display.h"
#include "platform/app/InstanceLock.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/os/SettingsStore.h"
#include "core/XString.h"

#include <memory>

class CMainFrame;

// Thread messages of the application thread.
constexpr uint32_t kMessageEngineReady = app::WM_USER;            // wParam: 0 loaded, 1 load failed
constexpr uint32_t kMessageContainerVisibility = app::WM_USER + 1;
constexpr uint32_t kMessageTimeScaleChanged = app::WM_USER + 2;
constexpr uint32_t kMessageCameraChanged = app::WM_USER + 3;
constexpr uint32_t kMessageNothing = app::WM_USER + 5;
constexpr uint32_t kMessageSendToMainFrame = app::WM_USER + 6;  // wParam: message, lParam: its wParam
constexpr uint32_t kMessageMainFrameCheck = app::WM_USER + 11;

// The overview's text when loading failed.
extern const char* const kLoadErrorsText;


struct XShellSetting {
    const char* name;
    bool value;
    bool written;
};

class CPCApp : public app::Application {
public:
    CPCApp();
    ~CPCApp() override;

    void SetCommandLine(int argc, const char* const* argv);

    bool InitInstance() override;
    int ExitInstance() override;
    bool OnThreadMessage(const app::Message& message) override;
    void OnLoopRound() override;

    // Reload with a project file; see the source for why it is the whole engine or nothing.
    bool OpenDocumentFile(const char* path);

    void CreateEngine();
    void RequestClose();
    // The game thread would not stop and is left behind: the settings the application keeps are
    // written before the program ends without it.
    void SaveSettingsWithoutGameThread();
    void GetClipRect(app::Rect& out) const;
    void GetTaskbarOffset(int& left, int& top) const;
    void PumpPendingMessages();

    const XRunOptions& GetRunOptions() const { return m_RunOptions; }
    os::SettingsStore& GetSettings() { return m_Settings; }
    bool GetShellSetting(const char* name) const;
    void SetShellSetting(const char* name, bool value);
    // The engine finished loading (or failed to).
    void OnEngineReady(bool loadFailed);
    bool WriteAreaValue();

    bool m_bFullScreen = true;
    int m_nMouseMult = 1;
    bool m_bInitialized = false;
    bool m_bServerResources = false;
    bool m_bSecondFlag = false;
    XString m_strAreaName;
    XString m_strGameName;
    XString m_strProjectPath;
    XString m_strServerPath;
    XString m_strGameId;
    bool m_bMoving = false;
    bool m_bActive = true;
    int m_nLastBrowseKind = -1;
    int m_nLastBrowseSecond = 4;
    XString m_strViewClass;
    XString m_strProjectFile;
    int m_nGameWindow = 0;
    int m_nClientWidth = 1280;
    int m_nClientHeight = 720;
    bool m_bLoadFailed = false;

private:
    void ReadRunOptions();
    void ReadShellSettings();
    void WriteShellSettings();
    bool CreateMainFrame();

    CCommandLineInfoEx m_CommandLine;
    XRunOptions m_RunOptions;
    os::SettingsStore m_Settings;
    app::InstanceLock m_InstanceLock;
    XBackendChoice m_Backends;
    std::unique_ptr<CMainFrame> m_pFrame;
    XShellSetting m_ShellSettings[13];
};
