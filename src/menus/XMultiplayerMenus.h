#pragma once
// The five screens between the front end and a networked match: the multiplayer menu, the
// live menu, the game browser, the match options screen and the lobby. They drive the network
// manager's session operations and the game manager's match options, and start the match
// level. Each binds its children by name on its first activation; a missing child is skipped.
//
// The browser asks the browse addresses when it opens and again every few seconds while no
// session runs, and "A" on a listed session joins it. Session names, details and player names
// come from other machines: they are copied into bounded, terminated buffers and drawn as text,
// never used as formats. Game thread only (the interface path of the frame).

#include "core/XTimer.h"
#include "menus/XOptionsMenus.h"

class XImageObject;
class XNetworkManager;
class XScrollBoxObject;
class XTextObject;

// The game mode of LAN play.
constexpr int kGameModeLan = 2;

class XMultiPlayerMenu : public XMenuListEx {
    QDV_DECLARE_TYPE(XMultiPlayerMenu, TypeId::XMultiPlayerMenu)

public:
    void Activate() override;
    void Update() override;

private:
    XRealTimer m_timer;
    XObjectHandle m_signOut;
    XObjectHandle m_spinner;
};

class XLiveMenu : public XMenuListEx {
    QDV_DECLARE_TYPE(XLiveMenu, TypeId::XLiveMenu)

public:
    void Activate() override;
    void Update() override;

private:
    XRealTimer m_timer;
    XObjectHandle m_signOut;
    XObjectHandle m_spinner;
};

class XGameBrowseScreen : public XMenuScreen {
    QDV_DECLARE_TYPE(XGameBrowseScreen, TypeId::XGameBrowseScreen)

public:
    static constexpr int kRows = 6;
    static constexpr uint32_t kRowColour = 0xFFFF00FFu;
    // How often the browse is asked again while no session runs.
    static constexpr float kBrowseInterval = 2.0f;

    void Activate() override;
    void Update() override;
    void RenderOverlay() override;

    XScrollBoxObject* GetList() const;

private:
    XObjectHandle m_list;
    XObjectHandle m_search;
    XObjectHandle m_connecting;
    XObjectHandle m_connected;
    XRealTimer m_browseTimer;
};

class XGameOptionsMenu : public XOptionsMenuBase {
    QDV_DECLARE_TYPE(XGameOptionsMenu, TypeId::XGameOptionsMenu)

public:
    // The game type keys of options byte 2.
    static const char* const kGameTypeKeys[5];

    void Activate() override;
    void Update() override;
    void ApplyOptions() override;
    // The preview of the area the options name, on the shared "LevelPreview" image.
    static void UpdateLevelPreview();

    uint8_t GetAreaIndex() const { return m_areaIndex; }

private:
    uint8_t m_areaIndex = 0;
    XObjectHandle m_createGame;
    XObjectHandle m_spinner;
};

class XLiveLobbyMenu : public XMenuScreen {
    QDV_DECLARE_TYPE(XLiveLobbyMenu, TypeId::XLiveLobbyMenu)

public:
    static constexpr int kRows = 10;
    static constexpr uint32_t kFirstRowColour = 0xFFFF0000u;
    static constexpr uint32_t kRowColour = 0xFF0000FFu;

    void Activate() override;
    void Update() override;
    void RenderOverlay() override;

    XScrollBoxObject* GetList() const;

private:
    XObjectHandle m_list;
    XObjectHandle m_changeOptions;
    XObjectHandle m_preview;
    XObjectHandle m_levelName;
    XObjectHandle m_gameType;
    bool m_starting = false;  // the match level was asked for once
};

// The area of the match options' region (byte 3) and area (byte 4); null when either is missing.
class XArea;
XArea* FindMatchArea();
