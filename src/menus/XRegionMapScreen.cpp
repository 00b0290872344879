#include "menus/XRegionMapScreen.h"

#include "anim/XAnimId.h"
#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XHudObject.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "menus/XMapScreen.h"
#include "scene/XRegion.h"
#include "scene/XSceneWin32.h"

#include <cstdio>

XRegionMapScreen::XRegionMapScreen() = default;
XRegionMapScreen::~XRegionMapScreen() = default;

bool XRegionMapScreen::IsRegionLocked(int region) const
{
    auto* player = g_pParty ? dynamic_cast<XPlayerUser*>(g_pParty->GetLocalPlayer()) : nullptr;
    return player && region >= 0 && region < XProgressOwner::kRegionCount && player->IsRegionLocked(region);
}

XRegionBase* XRegionMapScreen::FindRegion(int index) const
{
    if (!g_pScene)
        return nullptr;
    int at = 0;
    for (const TAutoPtr<XSceneObject>& child : g_pScene->GetRegions().GetChildren()) {
        if (at++ == index)
            return XCast<XRegionBase>(child.Get());
    }
    return nullptr;
}

void XRegionMapScreen::ShowSlots()
{
    char name[16];
    for (int i = 0; i < regionmap::kSlots; ++i) {
        std::snprintf(name, sizeof name, "Region%d", i + 1);
        if (auto* slot = XCast<XHudObject>(FindChild(name, TypeId::XHudObject))) {
            slot->SetSubmeshFrame(0, m_selection.offset + i, 0);
            slot->PlayAnimationId(XAnimId(ANIM_CLASS_MOVE, i == m_selection.Slot() ? ANIM_SEQ_ACTIVATE : ANIM_SEQ_IDLE));
        }
        // A card's label follows the region its card shows as the cards scroll; a card past the
        // scene's regions reads as locked, since A cannot open it.
        std::snprintf(name, sizeof name, "RegionName%d", i + 1);
        if (auto* label = XCast<XTextObject>(FindChild(name, TypeId::XTextObject))) {
            auto* placed = dynamic_cast<XRegion*>(FindRegion(m_selection.offset + i));
            label->SetStringId(placed ? placed->GetRegionText() : "map_card_locked", true);
        }
    }
}

void XRegionMapScreen::Activate()
{
    XMenuScreen::Activate();
    char name[16];
    for (int i = 1; i <= regionmap::kSlots; ++i) {
        std::snprintf(name, sizeof name, "RegionMO%d", i);
        if (XSceneObject* area = FindChild(name, TypeId::XImageObject))
            area->SetVisible(false);
    }
    if (!m_keepSelection)
        m_selection = {};
    ShowSlots();
    ShowRegionInfo();
}

void XRegionMapScreen::ShowRegionInfo()
{
    XRegionBase* region = FindRegion(m_selection.region);
    if (!region)
        return;
    if (auto* name = XCast<XTextObject>(FindChild("Region_selected", TypeId::XTextObject)))
        if (auto* placed = dynamic_cast<XRegion*>(region))
            name->SetStringId(placed->GetRegionText(), true);
    const bool locked = IsRegionLocked(m_selection.region);
    if (auto* text = XCast<XTextObject>(FindChild("Locked", TypeId::XTextObject))) {
        text->SetVisible(locked);
        if (locked)
            text->SetStringId("map_reg_locked", true);
    }
    if (XSceneObject* next = FindChild("Continue", TypeId::XTextObject))
        next->SetVisible(!locked);
}

void XRegionMapScreen::StepRegion(int step)
{
    if (step == 0)
        return;
    regionmap::Step(m_selection, step);
    ShowRegionInfo();
    ShowSlots();
    if (g_pGameSound)
        g_pGameSound->PlayMenuScrollSound();
}

bool XRegionMapScreen::ChooseRegion()
{
    XSceneObject* map = g_pInterfaceMgr ? g_pInterfaceMgr->FindInterfaceScreen("Map_Screen", TypeId::XMapScreen) : nullptr;
    if (!map || !g_pScene || m_selection.region >= g_pScene->GetRegions().GetChildCount())
        return false;
    if (IsRegionLocked(m_selection.region)) {
        PlayCue(11);
        return false;
    }
    if (g_pGameMgr)
        g_pGameMgr->SetPlayMode(0);
    if (auto* areas = XCast<XMapScreen>(map)) {
        areas->SetRestore(false, -1);
        areas->SetRegionFilter(m_selection.region);
    }
    OpenScreen(map, true);
    return true;
}

void XRegionMapScreen::Update()
{
    XMenuScreen::Update();
    if (!g_pControlMgr)
        return;
    XControllerState& state = g_pControlMgr->GetGlobalState();
    StepRegion(g_pControlMgr->GetMenuDirection(true, true, true, state));
    const int pressed = g_pControlMgr->GetPressedControl(state);
    if (pressed == XGAMEPAD_CONTROL_B) {
        if (g_pGameSound)
            g_pGameSound->PlayMenuBackSound();
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->ReturnToFrontEnd(1);
    } else if (pressed == XGAMEPAD_CONTROL_A) {
        ChooseRegion();
    }
}
