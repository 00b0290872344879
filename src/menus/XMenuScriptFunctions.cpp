/*
 * Gives scripts a call that starts the main HUD's bonus timer, returning 0 even when there is no
 * main HUD, and registers the results screen's functions with it.
 */
#include "menus/XMenuScriptFunctions.h"

#include "menus/XMainHud.h"
#include "menus/XResultsHud.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptArgs.h"

namespace {

struct StartBonusLevelTimer {
    static constexpr const char* kName = "StartBonusLevelTimer";
    static int Body(XScriptArgs&)
    {
        if (XMainHud* hud = MainHud())
            hud->StartBonusTimer();
        return 0;
    }
};

}  // namespace

void RegisterMenuScriptFunctions()
{
    RegisterScriptFunction<StartBonusLevelTimer>();
    RegisterResultsScriptFunctions();
}
