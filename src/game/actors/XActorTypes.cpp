/*
 * Makes one templated Register call for each actor class, so adding a class to this set takes its
 * include and one more line.
 */
#include "game/actors/XActorTypes.h"

#include "game/actors/XHumanoid.h"
#include "game/actors/XNonCombatant.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerNet.h"
#include "game/actors/XPlayerUser.h"
#include "objects/XRuntimeType.h"

void RegisterActorTypes()
{
    XRuntimeType::Register<XNonCombatant>();
    XRuntimeType::Register<XHumanoid>();
    XRuntimeType::Register<XParty>();
    XRuntimeType::Register<XPlayerUser>();
    XRuntimeType::Register<XPlayerNet>();
}
