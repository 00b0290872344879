#include "hud/XHudLogic.h"
#include "hud/XMenuObject.h"
#include "hud/XSoundObjectUI.h"
#include "objects/XRuntimeType.h"

void RegisterHudTypes()
{
    XRuntimeType::Register<XHudLogic>();
    XRuntimeType::Register<XHudBehavior>();
    XRuntimeType::Register<XMenuGroup>();
    XRuntimeType::Register<XSoundObjectUI>();
}
