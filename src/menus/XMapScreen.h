#pragma once
// XMapScreen, the areas of one region as icons: the stick moves the highlight to the nearest
// icon in its direction, A chooses the highlighted area (the game mode screen then starts it),
// Y opens its book, B goes back to the region map with its selection kept. A completed area
// shows its board's friends' scores (logged on), and X opens the area's leaderboards through
// the game mode screen. Game thread only.

#include "menus/XMenuScreen.h"
#include "objects/TTrait.h"

#include <string>
#include <vector>

class XArea;
class XMapImageObject;

class XMapScreen : public XMenuScreen {
    QDV_DECLARE_TYPE(XMapScreen, TypeId::XMapScreen)

public:
    XMapScreen();
    ~XMapScreen() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Activate() override;
    void Update() override;
    void RenderHudObjs() override;

    void SetRegionFilter(int region) { m_regionFilter = region; }
    void RememberSelection(bool on);
    void SetRestore(bool restore, int area)
    {
        m_restore = restore;
        m_rememberedArea = area;
    }
    void SelectArea(XMapImageObject* icon);
    // The "Rank" line of an unlocked area: its par time and points, or, completed, its stars,
    // difficulty and perfect chain.
    std::u16string ShowAreaInfo(const XArea& area, int index, bool completed) const;
    void StepSelection(int sector);
    bool ChooseArea();
    void ToggleBook();

    XMapImageObject* GetHighlighted() const { return m_highlighted; }
    const std::vector<XMapImageObject*>& GetIcons() const { return m_icons; }
    bool IsBookOpen() const { return m_bookOpen; }
    bool IsFriendsRequestPending() const { return m_friendsPending; }
    bool HasFriendsRows() const { return m_friendsReceived; }
    // X: the leaderboards of the highlighted area, through the game mode screen.
    void OpenLeaderboards();

    // The areas counted by the awards of every campaign area: the first 23.
    static constexpr int kCampaignAreas = 23;

private:
    XArea* HighlightedArea() const;
    // The awards of the whole campaign: five stars on hard everywhere, every attack mode timed.
    void CheckAwards() const;
    void ShowText(const char* name, const char* key);
    void ShowKey(const char* name, const char* key, bool shown);
    // A pending friends' request cancelled; false when the network manager refused.
    bool CancelFriendsRequest();

    XTraitInt m_maxDistance;
    XTraitbool m_activeOnly;
    XTraitInt m_forceRegion;

    std::vector<XMapImageObject*> m_icons;
    XMapImageObject* m_highlighted = nullptr;
    int m_regionFilter = -1;
    int m_rememberedArea = -1;
    bool m_restore = false;
    bool m_bookOpen = false;
    bool m_waitForRelease = false;
    bool m_stickHeld = false;
    bool m_friendsPending = false;
    bool m_friendsReceived = false;
};
