/*
 * Defines the effects' global view pointer, null until something assigns it.
 */
#include "render/XEffectView.h"

XEffectView* g_pEffectView = nullptr;
