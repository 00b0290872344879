/*
 * Keeps one unowned pointer to the main HUD: the first installed holds it until that same one
 * uninstalls.
 */
#include "hud/XMainHudCalls.h"

namespace {

XMainHudCalls* s_installed = nullptr;

} // namespace

XMainHudCalls* XMainHudCalls::Installed() { return s_installed; }

void XMainHudCalls::Install(XMainHudCalls* hud)
{
    if (!s_installed)
        s_installed = hud;
}

void XMainHudCalls::Uninstall(XMainHudCalls* hud)
{
    if (s_installed == hud)
        s_installed = nullptr;
}
