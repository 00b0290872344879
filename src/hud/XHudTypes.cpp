/*
 * Makes the HUD's classes known to the runtime type system through the single call
 * RegisterHudTypes. It registers the logic and behaviour classes, the text, image, movie and sound
 * elements and the HUD managers, and then lets RegisterHudActionTypes add its own set.
 */
#include "hud/XClockTextObjects.h"
#include "hud/XHudActions.h"
#include "hud/XHudLogic.h"
#include "hud/XHudObject.h"
#include "hud/XHudObjectMgr.h"
#include "hud/XImageObject.h"
#include "hud/XMapImageObject.h"
#include "hud/XMenuObject.h"
#include "hud/XMovieObject.h"
#include "hud/XProjectedObjects.h"
#include "hud/XScrollBoxObject.h"
#include "hud/XSoundObjectUI.h"
#include "hud/XTriviaHud.h"
#include "objects/XRuntimeType.h"

void RegisterHudTypes()
{
    // Each class is registered by naming it as a template argument, so a new HUD class needs a
    // line of its own here; nothing in this function finds classes by itself.
    XRuntimeType::Register<XHudLogic>();
    XRuntimeType::Register<XHudBehavior>();
    XRuntimeType::Register<XMenuGroup>();
    XRuntimeType::Register<XSoundObjectUI>();
    XRuntimeType::Register<XTextObject>();
    XRuntimeType::Register<XFadeTextObject>();
    XRuntimeType::Register<XTimeTextObject>();
    XRuntimeType::Register<XAnswerTextObject>();
    XRuntimeType::Register<XTextObjectTimer>();
    XRuntimeType::Register<XCounterTextObject>();
    XRuntimeType::Register<XImageObject>();
    XRuntimeType::Register<XFrameImageObject>();
    XRuntimeType::Register<XColumnSpec>();
    XRuntimeType::Register<XScrollBoxObject>();
    XRuntimeType::Register<XProjectedTextObject>();
    XRuntimeType::Register<XProjectedAnswerTextObject>();
    XRuntimeType::Register<XProjectedImageObject>();
    XRuntimeType::Register<XMovieObject>();
    XRuntimeType::Register<XProjectedMovieObject>();
    XRuntimeType::Register<XMapImageObject>();
    XRuntimeType::Register<XHudObjectMgrBase>();
    XRuntimeType::Register<XHudObject>();
    XRuntimeType::Register<XHudObjectMgr>();
    XRuntimeType::Register<XTriviaHud>();
    RegisterHudActionTypes();
}
