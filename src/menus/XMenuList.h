#pragma once
// The list screens: a selection over named text items of the screen, stepped with the
// gamepad, the keyboard or the mouse. XMenuList steps and goes back; XMenuListEx holds the
// items, skips disabled ones, follows the mouse and opens an item's "Text.Sub Hud" screen on
// "A"; XMenuListInstance is a list made only by its object file ("Option1" .. "Option6").
//
// Items, their select objects, "Back" and "Help_Text" are held by handle; a missing one is
// skipped. Game thread only.

#include "core/TArray.h"
#include "menus/XMenuScreen.h"

class XTextObject;

// The pressed gamepad controls the menus answer (XGAMEPAD_CONTROL).
enum XMenuControl : int {
    MENU_CONTROL_NONE = 0,
    MENU_CONTROL_A = 1,
    MENU_CONTROL_B = 2,
    MENU_CONTROL_X = 3,
    MENU_CONTROL_Y = 4,
};

// The control the control manager reports pressed this frame; none without one.
int GetMenuPressedControl();

class XMenuListBase : public XMenuScreen {
    QDV_DECLARE_TYPE(XMenuListBase, TypeId::XMenuListBase)

public:
    virtual bool Submit() = 0;
    bool IsHorizontal() const { return m_horizontal; }
    void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }

protected:
    bool m_horizontal = false;
};

class XMenuListMulti : public XMenuListBase {
public:
    bool Submit() override { return true; }

private:
    uint32_t m_words[4] = {};
};

class XMenuList : public XMenuListBase {
    QDV_DECLARE_TYPE(XMenuList, TypeId::XMenuList)

public:
    bool Submit() override { return false; }
    virtual void MoveSelection(int /*step*/) {}
    virtual unsigned GetItemCount() const { return 0; }

    // "B" goes back; otherwise, unless the input is held off or a message shows, a step of
    // the selection; then the screen's own update.
    void Update() override;

    unsigned GetSelection() const { return m_selection; }

protected:
    unsigned m_selection = 0;
};

class XMenuListEx : public XMenuList {
    QDV_DECLARE_TYPE(XMenuListEx, TypeId::XMenuListEx)

public:
    void PostLoad() override;
    void Activate() override;
    void Update() override;
    void MoveSelection(int step) override;
    unsigned GetItemCount() const override { return static_cast<unsigned>(m_items.GetCount()); }

    // Binds the items to the text objects of the names (in this screen, or in the background
    // screen) and their "<name>_select" HUD objects.
    void SetItems(const char* const* names, int count, bool fromBackground);
    // Selects item i at once (nothing beyond the last item).
    void SelectItem(unsigned index);

    // Item i, null when missing.
    XTextObject* GetItem(unsigned index) const;
    XTextObject* GetSelectedItem() const { return GetItem(m_selection); }
    // The index of the item of that name, -1 when none.
    int FindItem(const char* name) const;
    bool IsActivated() const { return m_activated; }

protected:
    // Rewrites item i's text from its string id, selected or not; its select object plays
    // "select" or "deselect", or with 'atEnd' stands at once at that animation's end pose.
    void ShowItem(unsigned index, bool selected, bool atEnd = false);
    void ShowHelp(const XTextObject* item);

    TArray<XObjectHandle> m_items;
    TArray<XObjectHandle> m_selectObjects;
    XObjectHandle m_back;
    XObjectHandle m_helpText;
    bool m_activated = false;
};

class XMenuListInstance : public XMenuListEx {
    QDV_DECLARE_TYPE(XMenuListInstance, TypeId::XMenuListInstance)

public:
    void Activate() override;
    void MoveSelection(int step) override;
};
