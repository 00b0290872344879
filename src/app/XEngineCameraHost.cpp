/*
 * Answers cameras and triggers by looking up the global managers, the scene and the local player
 * afresh on each call, so an absent one gives a neutral answer or no action. Camera switches leave
 * as a posted message, whose receiver can restore the handles with UnpackHandle. Cinema mode is
 * undone in two parts: ClearCinemaHud shows the HUDs again and LeaveCinema returns the player's
 * control, so a caller of EnterCinema needs both.
 */
#include "app/XEngineCameraHost.h"

#include "app/CPCApp.h"
#include "camera/XAreaPositions.h"
#include "camera/XCameraMgr.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XMainHudCalls.h"
#include "input/XControlMgrWin32.h"
#include "platform/app/ThreadMessages.h"
#include "scene/XArea.h"
#include "scene/XSceneWin32.h"

void XEngineCameraHost::NotifyCameraSwitch(XObjectHandle newCamera, XObjectHandle oldCamera)
{
    if (!g_pApp)
        return;
    // The new camera travels in the first parameter and the old one in the second. Each parameter
    // has to be 64 bits wide to keep the id in the high half.
    app::PostThreadMessage(g_pApp->GetThreadId(), kMessageCameraChanged, static_cast<uintptr_t>(PackHandle(newCamera)),
                           static_cast<intptr_t>(PackHandle(oldCamera)));
}

XSceneObject* XEngineCameraHost::GetWorld() const { return g_pScene; }

bool XEngineCameraHost::IsLocalPlayer(const XSceneObject& object) const
{
    if (!g_pScene)
        return false;
    // Compares identity with the head of the party's list; an empty party has no head, so no
    // object matches.
    const auto* first = g_pScene->GetParty().GetChildren().GetHead();
    return first && first->value.Get() == &object;
}

bool XEngineCameraHost::SwitchArea(const char* areaName, XSceneObject& player)
{
    if (!g_pScene)
        return false;
    XArea* area = g_pScene->FindArea(areaName);
    // An unknown area or a refused change returns before the camera or the player has been
    // touched.
    if (!area || !g_pScene->SetCurrentArea(area, 0))
        return false;
    if (g_pCameraMgr)
        g_pCameraMgr->UseGlobalCamera();
    // The reset comes before the placement, so the start position is applied to the player last.
    // An area without positions still counts as a successful switch.
    player.Reset();
    if (XAreaPositions* positions = XAreaPositions::Of(area))
        positions->ApplyPosition(0);
    return true;
}

void XEngineCameraHost::GetLookAxes(int player, float& x, float& y) const
{
    // Zeroed first, so the caller reads centred axes when there is no control manager.
    x = y = 0.0f;
    if (g_pControlMgr)
        g_pControlMgr->GetLookAxes(player, x, y);
}

bool XEngineCameraHost::IsGamepadActive() const { return g_pControlMgr && g_pControlMgr->IsGamepadActive(); }

void XEngineCameraHost::RestartControlCameraTimer()
{
    if (g_pControlMgr)
        g_pControlMgr->StartInputLockout();
}

bool XEngineCameraHost::IsViewHeld() const
{
    const XMainHudCalls* hud = XMainHudCalls::Installed();
    return hud && hud->IsViewHeld();
}

bool XEngineCameraHost::GetAimTargetVelocity(Vec3& velocity) const
{
    const XMainHudCalls* hud = XMainHudCalls::Installed();
    return hud && hud->GetAimTargetVelocity(velocity);
}

// Without a scene the ramps are the traits' defaults, as a scene of its own would give them.
float XEngineCameraHost::GetZoomLerpIn() const { return g_pScene ? g_pScene->GetZoomLerpIn() : 0.25f; }

// Without a scene the ramps are the traits' defaults, as a scene of its own would give them.
float XEngineCameraHost::GetZoomLerpOut() const { return g_pScene ? g_pScene->GetZoomLerpOut() : 0.5f; }

uint64_t XEngineCameraHost::PackHandle(XObjectHandle handle)
{
    // The id is widened before the shift, since shifting a 32-bit value by 32 is undefined. Id 5
    // with generation 2 packs to 0x0000000500000002.
    return static_cast<uint64_t>(handle.GetId()) << 32 | handle.GetGeneration();
}

XObjectHandle XEngineCameraHost::UnpackHandle(uint64_t packed)
{
    // The narrowing cast drops the id and leaves the generation.
    return XObjectHandle(static_cast<uint32_t>(packed >> 32), static_cast<uint32_t>(packed));
}


void XEngineCameraHost::EnterCinema()
{
    if (XPlayerUser* player = XPlayerUser::Local())
        player->EnableControl(false, true);
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->ShowActiveHuds(false);
}

void XEngineCameraHost::ClearCinemaHud()
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->ShowActiveHuds(true);
}

void XEngineCameraHost::LeaveCinema()
{
    // Without a local player there is no callback to clear or control to return, so only the
    // scene's IGC timers are removed; with one, this method leaves those timers alone.
    XPlayerUser* player = XPlayerUser::Local();
    if (!player) {
        if (g_pScene)
            g_pScene->RemoveAllIGCTimers();
        return;
    }
    player->ClearCinemaCallback();
    player->EnableControl(true);
}

void XEngineCameraHost::SetCinemaCallback(const char* name)
{
    // Without a local player the name is dropped, not kept for later.
    if (XPlayerUser* player = XPlayerUser::Local())
        player->SetCinemaCallback(name);
}
