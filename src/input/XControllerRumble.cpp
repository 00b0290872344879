/*
 * Times one player's rumble: Start sends the strengths to the manager and Update ends them with a
 * zero Start.
 */
#include "input/XControllerRumble.h"

#include "core/XGlobalManagers.h"
#include "input/XControlMgrWin32.h"

XControllerRumble::XControllerRumble(int playerIndex, XControlMgrGame* manager)
    : player(playerIndex), m_manager(manager)
{
}

XControlMgrGame* XControllerRumble::Manager() const
{
    return m_manager ? m_manager : g_pControlMgr;
}

void XControllerRumble::Start(float seconds, float leftStrength, float rightStrength)
{
    XControlMgrGame* manager = Manager();
    // A refused start returns before any field changes, so an earlier countdown goes on and still
    // stops its motors.
    if (seconds != 0.0f && manager && !manager->m_bVibrationEnabled)
        return;
    remaining = seconds;
    duration = seconds;
    left = leftStrength;
    right = rightStrength;
    if (manager)
        manager->SetRumble(leftStrength, rightStrength, player);
}

void XControllerRumble::Update(float frameStep)
{
    if (remaining <= 0.0f)
        return;
    remaining -= frameStep;
    // Zero seconds passes the vibration check.
    if (remaining <= 0.0f)
        Start(0.0f, 0.0f, 0.0f);
}
