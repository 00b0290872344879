/*
 * Shows the scene's regions as a row of cards and opens the area map for the chosen one. The
 * selection holds a region number and the offset of the first card, so card i stands for region
 * offset + i; pictures, labels, animations and mouse picks all follow from that pair. Update takes
 * the direction first, then the mouse, and the pressed button last, so that a mouse click can act
 * as a button press within the same frame.
 */
#include "menus/XRegionMapScreen.h"

#include "anim/XAnimId.h"
#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XHudObject.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XMenuObject.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "menus/XMapScreen.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "scene/XRegion.h"
#include "scene/XSceneWin32.h"

#include <cstdio>

XRegionMapScreen::XRegionMapScreen() = default;
XRegionMapScreen::~XRegionMapScreen() = default;

// False also means "cannot tell": no local player, or a number out of range. Callers therefore
// check separately that the region exists.
bool XRegionMapScreen::IsRegionLocked(int region) const
{
    auto* player = g_pParty ? dynamic_cast<XPlayerUser*>(g_pParty->GetLocalPlayer()) : nullptr;
    return player && region >= 0 && region < XProgressOwner::kRegionCount && player->IsRegionLocked(region);
}

// Counts all children, even those that are not regions, so the index agrees with the child count
// tested in ChooseRegion. A negative index or one past the end gives null.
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

// Slots count from 0 but the scene's names from 1: slot 0 is "Region1". MouseArea follows the same
// rule with "RegionMO1".
XHudObject* XRegionMapScreen::Slot(int slot) const
{
    char name[24];
    std::snprintf(name, sizeof name, "Region%d", slot + 1);
    return XCast<XHudObject>(FindChild(name, TypeId::XHudObject));
}

XMenuObject* XRegionMapScreen::MouseArea(int slot) const
{
    char name[24];
    std::snprintf(name, sizeof name, "RegionMO%d", slot + 1);
    return XCast<XMenuObject>(FindChild(name, TypeId::XMenuObject));
}

void XRegionMapScreen::PlaySlot(int slot, ANIM_SEQ seq) const
{
    if (XHudObject* object = Slot(slot))
        object->PlayAnimationId(XAnimId(ANIM_CLASS_MOVE, seq));
}

void XRegionMapScreen::ResetFirstSlotColours() const
{
    // What the slots' animations tint, back to plain: nothing added, nothing taken away.
    XHudObject* first = Slot(0);
    XMeshObject* mesh = first ? first->GetMeshObject() : nullptr;
    auto* part = mesh ? XCast<XMesh>(mesh->GetSubMeshes().IsEmpty() ? nullptr : mesh->GetSubMeshes()[0]) : nullptr;
    if (!part || part->GetMaterials().IsEmpty() || !part->GetMaterials()[0])
        return;
    // Set in both places, the material's own colours and its parameters, so that the two agree.
    XMaterialShared& material = part->GetMaterials()[0]->GetShared();
    material.colorEmissive = XColorFloat(0.0f, 0.0f, 0.0f, 1.0f);
    material.colorDiffuse = XColorFloat(1.0f, 1.0f, 1.0f, 1.0f);
    material.parameters.emissive = XColorFloat(0.0f, 0.0f, 0.0f, 1.0f);
    material.parameters.diffuse = XColorFloat(1.0f, 1.0f, 1.0f, 1.0f);
}

void XRegionMapScreen::ShowSlots()
{
    char name[16];
    for (int i = 0; i < regionmap::kSlots; ++i) {
        // The picture's frame number is the region number: with an offset of 2, card 1 shows frame
        // 3.
        if (XHudObject* slot = Slot(i))
            slot->SetSubmeshFrame(0, m_selection.offset + i, 0);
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
    // The areas serve UpdateMouse as places to test for the pointer and are not shown themselves.
    for (int i = 0; i < regionmap::kSlots; ++i)
        if (XMenuObject* area = MouseArea(i))
            area->SetVisible(false);
    ResetFirstSlotColours();
    // The selection must be settled before the calls below, which all read it.
    if (!m_keepSelection)
        m_selection = {};
    ShowSlots();
    for (int i = 0; i < regionmap::kSlots; ++i)
        PlaySlot(i, i == m_selection.Slot() ? ANIM_SEQ_ACTIVATE : ANIM_SEQ_IDLE);
    ShowRegionInfo();
}

void XRegionMapScreen::ShowRegionInfo()
{
    XRegionBase* region = FindRegion(m_selection.region);
    auto* placed = dynamic_cast<XRegion*>(region);
    if (auto* name = XCast<XTextObject>(FindChild("Region_selected", TypeId::XTextObject)))
        name->SetStringId(placed ? placed->GetRegionText() : "map_card_locked", true);
    // A card past the scene's regions cannot be opened: it says it is locked too.
    const bool locked = !region || IsRegionLocked(m_selection.region);
    if (auto* text = XCast<XTextObject>(FindChild("Locked", TypeId::XTextObject))) {
        text->SetVisible(locked);
        if (locked)
            text->SetStringId("map_reg_locked", true);
    }
    // The prompt appears only for a region that ChooseRegion would not turn down as locked.
    if (XSceneObject* next = FindChild("Continue", TypeId::XTextObject))
        next->SetVisible(!locked);
}

// The old card is animated before the step, since Slot() answers for the new selection afterwards.
// The cards are redrawn because the step may have moved the offset. A step of 0 leaves early, as
// Update calls this each frame and would otherwise play the sound each time.
void XRegionMapScreen::StepRegion(int step)
{
    if (step == 0)
        return;
    PlaySlot(m_selection.Slot(), ANIM_SEQ_DEACTIVATE);
    regionmap::Step(m_selection, step);
    ShowRegionInfo();
    PlaySlot(m_selection.Slot(), ANIM_SEQ_ACTIVATE);
    ShowSlots();
    if (g_pGameSound)
        g_pGameSound->PlayMenuScrollSound();
}

bool XRegionMapScreen::ChooseRegion()
{
    XSceneObject* map = g_pInterfaceMgr ? g_pInterfaceMgr->FindInterfaceScreen("Map_Screen", TypeId::XMapScreen) : nullptr;
    // With five children regions 0 to 4 can be opened; 5 is refused without a sound, while a
    // locked region plays a cue.
    if (!map || !g_pScene || m_selection.region >= g_pScene->GetRegions().GetChildCount())
        return false;
    if (IsRegionLocked(m_selection.region)) {
        PlayCue(11);
        return false;
    }
    if (g_pGameMgr)
        g_pGameMgr->SetPlayMode(0);
    // The map screen is given its region before it opens, so that it starts with the right filter.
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
    // Must come before the pressed control is read, because a click on a card is turned into a
    // press of "A" here.
    UpdateMouse();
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

// The offset stays the same, so the cards keep their pictures and labels and ShowSlots is not
// needed. With an offset of 2, slot 1 selects region 3.
void XRegionMapScreen::SelectSlot(int slot)
{
    PlaySlot(m_selection.Slot(), ANIM_SEQ_DEACTIVATE);
    m_selection.region = m_selection.offset + slot;
    PlaySlot(m_selection.Slot(), ANIM_SEQ_ACTIVATE);
    ShowRegionInfo();
    if (g_pGameSound)
        g_pGameSound->PlayMenuScrollSound();
}

// Uses the control manager without a test; Update has already made sure that it exists.
void XRegionMapScreen::UpdateMouse()
{
    auto clicked = [this](const char* name) {
        const auto* arrow = XCast<XMenuObject>(FindChild(name, TypeId::XMenuObject));
        return arrow && arrow->IsVisible() && arrow->IsClicked();
    };
    // The signs match the menu direction, where right is -1.
    if (clicked("ScrollR"))
        StepRegion(-1);
    else if (clicked("ScrollL"))
        StepRegion(+1);
    for (int i = 0; i < regionmap::kSlots; ++i) {
        const XMenuObject* area = MouseArea(i);
        // The selected card is skipped, so resting the mouse on it does not restart its animation
        // and sound each frame.
        if (i != m_selection.Slot() && area && area->IsMouseOver(true)) {
            SelectSlot(i);
            break;
        }
    }
    // A click on the selected card is its A: taken in this same frame.
    const XMenuObject* selected = MouseArea(m_selection.Slot());
    // Looked up after the hover test, so one click on another card selects and opens it in the
    // same frame. The click is then cleared, so that it does not count twice.
    if (selected && selected->IsClicked()) {
        g_pControlMgr->SimulateControlPress(XGAMEPAD_CONTROL_A);
        g_pControlMgr->m_bMouseClick[MOUSE_BUTTON_LEFT] = false;
    }
}
