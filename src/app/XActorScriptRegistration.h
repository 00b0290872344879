#pragma once
// Registers the actors' and the party's script functions with the script function registry:
// "Face" (obj|name), objFaceName [, b2D = true] turns an actor (type 46) toward a placed object
// (type 39), flat unless b2D is given and not true; "GetNumPlayers" and "GetNumHumanoids" count
// the party's players and humanoids; "GetPartyHumanoid" "HumanoidName" answers the party's
// humanoid of exactly that name, players first, or no value. The local player's ten functions
// (hologram level and batteries, experience, score, gun, control, the player object, rumble,
// control set and the tutorial test) read number arguments as 0 when missing or not numbers,
// and hold them within the ranges they convert to.

void RegisterActorScriptFunctions();
