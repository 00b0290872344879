/*
 * Connects the crash library to one handler object and to the application's loop. The constructor
 * claims g_activeHandler, fixes the report folder and only then installs WriteActiveDump, which
 * passes a crash to the claimed object. Later the application thread picks up the notice, shows
 * the outcome and acknowledges it.
 */
#include "app/KelsuCrashHandler.h"

#include "app/CPCApp.h"
#include "core/XGlobalManagers.h"
#include "core/XMessageBox.h"
#include "game/flow/XSteamWorksMgr.h"
#include "platform/os/PathResolver.h"

#include <atomic>
#include <cstring>

const char* const KelsuCrashHandler::kReportText = "Kelsu has shutdown and is generating a QA report file.";
const char* const KelsuCrashHandler::kReportFailedText = "Kelsu has shutdown and could not write a QA report file.";

namespace {

std::atomic<KelsuCrashHandler*> g_activeHandler{nullptr};

constexpr const char* kBuild = "qdv " __DATE__;

bool WriteActiveDump(const crash::CrashInfo& info, char (&path)[crash::kMaxReportPath])
{
    KelsuCrashHandler* handler = g_activeHandler.load();
    return handler && handler->WriteDump(info, path);
}

} // namespace

KelsuCrashHandler::KelsuCrashHandler()
{
    KelsuCrashHandler* expected = nullptr;
    if (!g_activeHandler.compare_exchange_strong(expected, this))
        return;
    // The folder is worked out now: a crash may only make its last level.
    XPath userFolder;
    if (XSteamWorksMgr::GetUserFolder(userFolder)) {
        const std::string folder = os::ToPosixPath(userFolder) + "/QA";
        // A folder that does not fit with its terminator is dropped whole, leaving m_dumpFolder
        // empty instead of cut short.
        if (folder.size() < sizeof(m_dumpFolder))
            std::memcpy(m_dumpFolder, folder.c_str(), folder.size() + 1);
    }
    crash::InstallCrashHandlers(WriteActiveDump);
}

KelsuCrashHandler::~KelsuCrashHandler()
{
    // An instance that did not claim the pointer must leave the active one's handlers installed.
    if (g_activeHandler.load() != this)
        return;
    crash::UninstallCrashHandlers();
    g_activeHandler.store(nullptr);
}

bool KelsuCrashHandler::IsActive() const
{
    return g_activeHandler.load() == this;
}

bool KelsuCrashHandler::WriteDump(const crash::CrashInfo& info, char (&path)[crash::kMaxReportPath])
{
    return crash::WriteCrashReport(m_dumpFolder, "kelsu-", kBuild, info, path);
}

void KelsuCrashHandler::OnApplicationThread()
{
    crash::CrashNotice notice;
    if (!crash::TakeCrashNotice(notice))
        return;
    if (notice.written)
        MessageBox(MESSAGE_BOX_INFORMATION, kReportText);
    else
        MessageBox(MESSAGE_BOX_ERROR, kReportFailedText);
    if (g_pApp)
        g_pApp->RequestClose();
    // Acknowledged last, so the user has seen the message and the close is requested before the
    // crashed thread goes on.
    crash::AcknowledgeCrash();
}
