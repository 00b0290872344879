#include "game/flow/XSteamWorksMgr.h"

#include "core/XResourcePaths.h"
#include "platform/os/UserFolders.h"
#include "platform/steam/SteamServices.h"

XSteamWorksMgr::XSteamWorksMgr() = default;

XSteamWorksMgr::~XSteamWorksMgr() = default;

bool XSteamWorksMgr::Init()
{
    return IsAvailable();
}

bool XSteamWorksMgr::IsAvailable() const
{
    return steam::IsUserLoggedOn();
}

int XSteamWorksMgr::GetGameLanguage() const
{
    return IsAvailable() ? LanguageFromSteamName(steam::GetCurrentGameLanguage()) : 0;
}

void XSteamWorksMgr::RunCallbacks()
{
    steam::RunCallbacks();
}

bool XSteamWorksMgr::GetUserFolder(XPath& out)
{
    out.Set("");
    const std::string documents = os::GetDocumentsFolder();
    if (documents.empty() || !os::CreateFolderTree(documents + "/Kelsu"))
        return false;
    if (!out.Set(documents.c_str()) || !out.Append("\\Kelsu")) {
        out.Set("");
        return false;
    }
    return true;
}
