/*
 * Registers the menu screen classes with the runtime type system in one call, from the common base
 * XMenuScreen through the HUD, map, list, options and help screens to the multiplayer menus. It
 * keeps no state of its own and only gathers the classes from their headers.
 */
#include "menus/XMenuTypes.h"

#include "menus/XAttackResultsHud.h"
#include "menus/XControlEditorScreen.h"
#include "menus/XDifficultyScreens.h"
#include "menus/XHelpScreens.h"
#include "menus/XFrontEndMenus.h"
#include "menus/XFrontEndScreens.h"
#include "menus/XKeyboardScreen.h"
#include "menus/XLeaderboardScreens.h"
#include "menus/XGameModeScreen.h"
#include "menus/XMainHud.h"
#include "menus/XMapScreen.h"
#include "menus/XRegionMapScreen.h"
#include "menus/XResultsHud.h"
#include "menus/XRewardScreen.h"
#include "menus/XStatisticsHud.h"
#include "menus/XUpgradeScreen.h"
#include "menus/XMenuList.h"
#include "menus/XOptionsMenus.h"
#include "menus/XMenuScreen.h"
#include "menus/XMessageScreen.h"
#include "menus/XMultiplayerMenus.h"
#include "objects/XRuntimeType.h"

// A new screen class needs its header above and a line here, as nothing in this function finds
// classes by itself. Each class is named once.
void RegisterMenuTypes()
{
    XRuntimeType::Register<XMenuScreen>();
    XRuntimeType::Register<XMainHud>();
    XRuntimeType::Register<XResultsHud>();
    XRuntimeType::Register<XAttackResultsHud>();
    XRuntimeType::Register<XRewardScreen>();
    XRuntimeType::Register<XStatisticsHud>();
    XRuntimeType::Register<XGameModeScreen>();
    XRuntimeType::Register<XRegionMapScreen>();
    XRuntimeType::Register<XMapScreen>();
    XRuntimeType::Register<XLeaderboardSelect>();
    XRuntimeType::Register<XGlobalLeaderboard>();
    XRuntimeType::Register<XSingleLeaderboardScreen>();
    XRuntimeType::Register<XUpgradeScreen>();
    // The only list class of XMenuList.h registered here. XMenuListBase is abstract because of its
    // pure virtual Submit, and XMenuList and XMenuListEx serve as bases for it; concrete lists
    // with their own types, if added, need their own line.
    XRuntimeType::Register<XMenuListInstance>();
    XRuntimeType::Register<XMessageScreen>();
    XRuntimeType::Register<XStartMenu>();
    XRuntimeType::Register<XSinglePlayerMenu>();
    XRuntimeType::Register<XPauseMenu>();
    XRuntimeType::Register<XKeyboardScreenBase>();
    XRuntimeType::Register<XKeyboardScreen>();
    XRuntimeType::Register<XMainSettingsMenu>();
    XRuntimeType::Register<XHelpOptionsMenu>();
    XRuntimeType::Register<XDifficultyScreen>();
    XRuntimeType::Register<XLoadingScreen>();
    XRuntimeType::Register<XCreditsScreen>();
    XRuntimeType::Register<XMovieScreen>();
    XRuntimeType::Register<XAttractScreen>();
    XRuntimeType::Register<XControllerOptions>();
    XRuntimeType::Register<XAudioOptions>();
    XRuntimeType::Register<XVideoOptions>();
    XRuntimeType::Register<XControlEditorScreen>();
    XRuntimeType::Register<XProgressScreen>();
    XRuntimeType::Register<XHowToPlayScreen>();
    XRuntimeType::Register<XSplashScreen>();
    XRuntimeType::Register<XMultiPlayerMenu>();
    XRuntimeType::Register<XLiveMenu>();
    XRuntimeType::Register<XGameBrowseScreen>();
    XRuntimeType::Register<XGameOptionsMenu>();
    XRuntimeType::Register<XLiveLobbyMenu>();
}
