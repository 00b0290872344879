#include "platform/steam/SteamServices.h"

namespace steam {

bool IsUserLoggedOn()
{
    return false;
}

const char* GetCurrentGameLanguage()
{
    return "english";
}

void RunCallbacks()
{
}

} // namespace steam
