#pragma once
// Registers the actors' and the party's script functions with the script function registry:
// "Face" (obj|name), objFaceName [, b2D = true] turns an actor (type 46) toward a placed object
// (type 39), flat unless b2D is given and not true; "GetNumPlayers" and "GetNumHumanoids" count
// the party's players and humanoids; "GetPartyHumanoid" "HumanoidName" answers the party's
// humanoid of exactly that name, players first, or no value.

void RegisterActorScriptFunctions();
