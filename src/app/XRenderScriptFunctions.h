#pragma once
// The rendering core's script function: GetMeshObject ("name": the global mesh table's mesh
// object of that name, as a mesh handle; nothing for a missing or unknown name). Registered
// once at start-up.

void RegisterRenderScriptFunctions();
