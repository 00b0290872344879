#pragma once
// The inventory's script functions: "IsPickupInInventory", "AddPickupToInventory" and
// "RemovePickupFromInventory", on g_pInventory with the local player as the owner; and
// "RunDestructibleRule", which triggers the named rules of an object's destructibles.

void RegisterInventoryScriptFunctions();
