#pragma once
// The menus' create functions, registered with the type registry once at start-up.

void RegisterMenuTypes();
