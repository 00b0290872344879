#pragma once
// XRegionMapScreen, the eight regions shown four at a time: the stick or the D-pad steps
// through them (wrapping), A opens the map screen of the selected region unless it is one of
// the first four and locked, B returns to the front end. The region's lock is the local
// player's (regions past the first four carry none). The map screen sets the keep-selection
// flag when it goes back, so the selection and scroll survive. Game thread only.

#include "menus/XMapScreens.h"
#include "menus/XMenuScreen.h"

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
    XRegionBase* FindRegion(int index) const;

    regionmap::Selection m_selection;
    bool m_keepSelection = false;
};
