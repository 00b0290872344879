/*
 * Defines the global scene pointer, null until a scene sets it.
 */
#include "render/XRenderScene.h"

XRenderScene* g_pRenderScene = nullptr;
