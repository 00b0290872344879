#pragma once
// XRegionMapScreen, the eight regions shown four at a time: the stick, the D-pad or the mouse's
// arrows step through them (wrapping) and the pointer selects a card; the selected card plays
// its activation. A (or a click on the selected card) opens the map screen of the selected
// region unless it is one of the first four and locked, B returns to the front end. The region's lock is the local
// player's (regions past the first four carry none). The map screen sets the keep-selection
// flag when it goes back, so the selection and scroll survive. Game thread only.

#include "menus/XMapScreens.h"
#include "menus/XMenuScreen.h"
#include "objects/XTraitEnums.h"

class XHudObject;
class XMenuObject;
class XRegionBase;

class XRegionMapScreen : public XMenuScreen {
    QDV_DECLARE_TYPE(XRegionMapScreen, TypeId::XRegionMapScreen)

public:
    XRegionMapScreen();
    ~XRegionMapScreen() override;

    void Activate() override;
    void Update() override;

    void StepRegion(int step);
    void ShowRegionInfo();
    // A: false, with the refusal cue, for a locked region; false without a map screen or region.
    bool ChooseRegion();

    void SetKeepSelection(bool keep) { m_keepSelection = keep; }
    const regionmap::Selection& GetSelection() const { return m_selection; }
    bool IsRegionLocked(int region) const;

private:
    void ShowSlots();
    XHudObject* Slot(int slot) const;
    XMenuObject* MouseArea(int slot) const;
    void PlaySlot(int slot, ANIM_SEQ seq) const;
    void ResetFirstSlotColours() const;
    // The card under the pointer becomes the selected one.
    void SelectSlot(int slot);
    // The arrows step, the pointer over a card selects it, a click on the selected card is A.
    void UpdateMouse();
    XRegionBase* FindRegion(int index) const;

    regionmap::Selection m_selection;
    bool m_keepSelection = false;
};
