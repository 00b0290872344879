/*
 * Moves a selection over a screen's text items and opens or leaves screens from it. Each frame
 * XMenuListEx lets the mouse pick an item, then XMenuList handles "B" and the steps of the
 * selection, and last "A" acts on the item selected by then. Mouse and steps both end in ShowItem
 * and ShowHelp, which work on the handles that SetItems, PostLoad and Activate fill. SetItems must
 * run before XMenuListEx::Activate for the selection to show on activation.
 */
#include "menus/XMenuList.h"

#include "anim/XAnimArgs.h"
#include "core/XGlobalManagers.h"
#include "hud/XHudObject.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"

#include <string>

namespace {

// Without an interface manager this answers false, so input is not held back.
bool IsMessageBoxShown()
{
    return g_pInterfaceMgr && g_pInterfaceMgr->IsMessageBoxShown();
}

} // namespace

int GetMenuPressedControl()
{
    return g_pControlMgr ? g_pControlMgr->GetPressedControl(g_pControlMgr->GetGlobalState()) : MENU_CONTROL_NONE;
}

// ---- XMenuList --------------------------------------------------------------------------------

void XMenuList::Update()
{
    if (GetMenuPressedControl() == MENU_CONTROL_B) {
        OpenScreen(nullptr, true);
        // The screen is being left, so neither a step nor the screen's own update runs this frame.
        return;
    }
    if (g_pControlMgr && !g_pControlMgr->IsLockoutRunning() && !IsMessageBoxShown()) {
        // The result is a step relative to the current selection, not a new index; 0 means no
        // move. MoveSelection is virtual, so the derived list decides where the step lands.
        const int step = g_pControlMgr->StepMenuSelection(static_cast<int>(m_selection), static_cast<int>(GetItemCount()),
                                                          m_horizontal, true, true, true, true,
                                                          g_pControlMgr->GetGlobalState());
        if (step != 0)
            MoveSelection(step);
    }
    XMenuScreen::Update();
}

// ---- XMenuListEx ------------------------------------------------------------------------------

XTextObject* XMenuListEx::GetItem(unsigned index) const
{
    return index < GetItemCount() ? m_items[static_cast<int>(index)].ResolveAs<XTextObject>() : nullptr;
}

int XMenuListEx::FindItem(const char* name) const
{
    for (int i = 0; i < m_items.GetCount(); ++i) {
        const XTextObject* item = m_items[i].ResolveAs<XTextObject>();
        if (item && name && item->GetName() == std::string(name))
            return i;
    }
    return -1;
}

// Every name gets a slot, found or not, so indices keep matching 'names'; a null name or a missing
// background screen leaves null items that the other methods skip. The "_select" objects are
// looked up in this screen even when the texts come from the background one. m_selection is left
// alone, and MoveSelection does nothing while it points past the list.
void XMenuListEx::SetItems(const char* const* names, int count, bool fromBackground)
{
    if (count < 0)
        count = 0;
    m_items.SetSize(count);
    m_selectObjects.SetSize(count);
    const XMenuScreen* owner = this;
    if (fromBackground) {
        const char* background = GetBackgroundScreenName();
        owner = background && *background && g_pInterfaceMgr
                    ? XCast<XMenuScreen>(g_pInterfaceMgr->FindInterfaceScreen(background, TypeId::XMenuScreen))
                    : nullptr;
    }
    for (int i = 0; i < count; ++i) {
        const char* name = names ? names[i] : nullptr;
        auto* item = owner ? XCast<XTextObject>(owner->FindChild(name, TypeId::XTextObject)) : nullptr;
        if (item)
            item->SetMouseSelect(false);
        m_items[i] = XObjectHandle::Of(item);
        const std::string selectName = std::string(name ? name : "") + "_select";
        m_selectObjects[i] = XObjectHandle::Of(name ? FindChild(selectName.c_str(), TypeId::XHudObject) : nullptr);
    }
}

void XMenuListEx::ShowItem(unsigned index, bool selected, bool atEnd)
{
    XTextObject* item = GetItem(index);
    if (!item)
        return;
    item->SetSelected(selected);
    // Setting the item's own id again rebuilds its text after the selected flag has changed.
    item->SetStringId(item->GetStringId(), true);
    auto* select = index < unsigned(m_selectObjects.GetCount()) ? m_selectObjects[int(index)].ResolveAs<XHudObject>()
                                                                 : nullptr;
    if (!select)
        return;
    XAnimArgs request(selected ? "select" : "deselect");
    if (atEnd)
        request.m_startPosition = 1.0f;
    select->PlayAnimationArgs(request);
}

void XMenuListEx::ShowHelp(const XTextObject* item)
{
    auto* help = m_helpText.ResolveAs<XTextObject>();
    if (help && item)
        help->SetStringId(item->GetHelpStringId(), true);
}

void XMenuListEx::SelectItem(unsigned index)
{
    if (index >= GetItemCount())
        return;
    m_selection = index;
    // Every item is set to its end pose, not just the old and new one, so no half-played animation
    // remains. Disabled items are not refused here; Update filters them before calling.
    for (unsigned i = 0; i < GetItemCount(); ++i)
        ShowItem(i, i == index, true);
    ShowHelp(GetItem(index));
}

void XMenuListEx::MoveSelection(int step)
{
    const int count = static_cast<int>(GetItemCount());
    if (count == 0 || !GetItem(m_selection))
        return;
    ShowItem(m_selection, false);

    // The remainder of a negative number is negative in C++: with 4 items, 0 + -1 gives -1, which
    // the next lines turn into 3.
    int selection = (static_cast<int>(m_selection) + step) % count;
    if (selection < 0)
        selection += count;
    // Disabled items are skipped in the direction of the step. A wrap from the last item onto a
    // disabled first one leaves it forwards and keeps going forwards from there.
    bool forward = step == 0 || step == 1;
    // At most 'count' rounds, so a list of only disabled items still ends, on a disabled item.
    // With 4 items, a step of -3 from item 3 lands on 0; if that is disabled, the last branch goes
    // to 1 and searches on forwards. A step of -1 landing there goes round to 3 instead.
    for (int round = 0; round < count; ++round) {
        const XTextObject* item = m_items[selection].ResolveAs<XTextObject>();
        if (!item || !item->IsDisabled())
            break;
        if (forward) {
            selection = selection + 1 < count ? selection + 1 : 0;
        } else if (selection > 0) {
            --selection;
        } else if (step == -1) {
            selection = count - 1;
        } else {
            selection = count > 1 ? 1 : 0;
            forward = true;
        }
    }
    m_selection = static_cast<unsigned>(selection);
    ShowItem(m_selection, true);
    ShowHelp(GetItem(m_selection));
}

void XMenuListEx::PostLoad()
{
    XMenuList::PostLoad();
    m_helpText = XObjectHandle::Of(FindChild("Help_Text", TypeId::XTextObject));
}

void XMenuListEx::Activate()
{
    XMenuList::Activate();
    if (!m_helpText.Resolve())
        m_helpText = XObjectHandle::Of(FindChild("Help_Text", TypeId::XTextObject));
    m_back = XObjectHandle::Of(FindChild("Back", TypeId::XTextObject));
    m_activated = true;
    // A zero step shows the current item and its help text again, and moves forwards off it if it
    // is disabled. The help handle has to be found before this.
    MoveSelection(0);
}

void XMenuListEx::Update()
{
    if (!IsMessageBoxShown()) {
        const auto* back = m_back.ResolveAs<XTextObject>();
        if (back && back->IsClicked()) {
            if (g_pControlMgr)
                g_pControlMgr->SimulateControlPress(MENU_CONTROL_B);
        } else {
            // The selected item is skipped, so a resting mouse does not replay the move cue every
            // frame; the first other enabled item under the mouse wins.
            for (unsigned i = 0; i < GetItemCount(); ++i) {
                const XTextObject* item = GetItem(i);
                // A click on an entry is for that entry, even when the mouse has not moved onto it.
                if (i == m_selection || !item || item->IsDisabled() || !(item->IsMouseOver(true) || item->IsClicked()))
                    continue;
                SelectItem(i);
                PlayCue(kCueMove);
                break;
            }
        }
    }
    XMenuList::Update();
    if (GetItemCount() == 0 || GetMenuPressedControl() != MENU_CONTROL_A)
        return;
    // Read after the base update, which may have moved the selection. The disabled check matters
    // because the selection can rest on a disabled item when all are.
    const XTextObject* item = GetSelectedItem();
    if (item && !item->IsDisabled() && *item->GetSubHud())
        OpenScreenByName(item->GetSubHud(), true);
}

// ---- XMenuListInstance ------------------------------------------------------------------------

void XMenuListInstance::Activate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        static const char* const kNames[] = {"Option1", "Option2", "Option3", "Option4", "Option5", "Option6"};
        // Counting stops at the first gap: with "Option1", "Option2" and "Option4" present, the
        // list has 2 items.
        int count = 0;
        while (count < 6 && FindChild(kNames[count], TypeId::XTextObject))
            ++count;
        SetItems(kNames, count, false);
    }
    XMenuListEx::Activate();
}

void XMenuListInstance::MoveSelection(int step)
{
    // The base method returns on an empty list before it reaches the help text, so that case is
    // handled here.
    if (GetItemCount() == 0) {
        if (auto* help = m_helpText.ResolveAs<XTextObject>())
            help->SetStringId("", true);
        return;
    }
    XMenuListEx::MoveSelection(step);
}
