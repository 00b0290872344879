#pragma once
// Loading an effect file into a device effect. The file is "media\PC\effects\<name>.fx" under
// the data root (resource path kind 19) in our own effect format (platform/gfx/GfxEffectText.h); its binary form
// (GfxEffectBinary.h) is what the compile path writes and the data archive holds.
//
// - Archive mode: the raw resource of the bare name (the data archive's group "Startup"), in
//   either form. A missing resource or one
//   that does not load shows "Error loading effect file" with the name and throws
//   QDV_EXCEPTION_TYPE 1.
// - Compile mode ("CompileEffects"): the source is parsed and its binary form written as
//   "<name>.fxb" into the compiled-effects folder (never into the data sources); the effect is
//   made from what was written. Without a folder nothing is written and the source is used.
// - Otherwise "<name>.fxpc" next to the source when it exists (either form), else the source.
//
// A file that does not parse shows "Error compiling effect file \"%s\"! (hr = 0x%x)\n%s" with
// the path, the result code and "line(column): message"; one that cannot be read or made shows
// "Error loading effect file \"%s\"! (hr = 0x%x)". Both then throw kind 1. On success the first
// valid technique is selected.

#include "core/XString.h"

class GfxEffect;
struct XResourcePathState;

struct XEffectLoadSettings {
    const XResourcePathState* paths = nullptr;  // null: the resource manager's
    bool archive = false;
    bool compileEffects = false;
    XString compiledFolder;                     // a full path, "\" between folders
};

// The settings every later load uses (the engine sets them before the graphics object).
void SetEffectLoadSettings(const XEffectLoadSettings& settings);
const XEffectLoadSettings& GetEffectLoadSettings();

// XEffect::LoadEffectFile (XEffect.h) loads the named effect on g_pGfxDevice.
