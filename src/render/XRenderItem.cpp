/*
 * Defines the single world-pass flag, which starts out false.
 */
#include "render/XRenderItem.h"

bool g_bWorldPass = false;
