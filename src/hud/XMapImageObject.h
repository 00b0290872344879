#pragma once
// XMapImageObject, an area icon of the region map: one of three images (locked, unlocked,
// completed) by the local player's progress on the area and its prerequisites. Without a local
// player every icon answers locked. Images fade through transparency, unlike XImageObject.
// Game thread only.

#include "core/TAutoPtr.h"
#include "core/XString.h"
#include "hud/XMenuObject.h"

class XTexture;

class XMapImageObject : public XMenuObject {
    QDV_DECLARE_TYPE(XMapImageObject, TypeId::XMapImageObject)

public:
    enum State { STATE_LOCKED, STATE_UNLOCKED, STATE_COMPLETE, STATE_COUNT };
    // Areas whose completion the progress keeps (running indices).
    static constexpr int kLastProgressArea = 34;
    // An area that is its own first prerequisite opens when every area up to this one is done.
    static constexpr int kLastCampaignArea = 22;

    XMapImageObject();
    ~XMapImageObject() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    virtual void ReleaseImage(int slot);
    virtual void SetImage(const char* name, int slot);

    void Activate() override;
    void Deactivate() override;
    void Fade(bool fadeIn, float duration, bool immediate) override;
    void UpdateFade() override;
    bool IsMouseOver(bool onlyWhenMoved) const override;
    void RenderHudObj() override;

    // kind 0 the area, 1..3 its prerequisites; -1 when it names no area
    int GetAreaIndex(int kind);
    bool IsAreaComplete(int area) const;
    bool IsAreaUnlocked();
    State GetAreaState();
    int GetRegionIndex() const { return m_regionIndex; }
    // The "Map.Area" name of the icon's area.
    const char* GetMapAreaName() const { return m_area.Get().GetText(); }

    void SetSelected(bool selected) { m_selected = selected; }
    bool IsSelected() const { return m_selected; }
    uint32_t GetDrawColor() const { return m_colour; }
    XTexture* GetImage(int slot) const { return slot >= 0 && slot < STATE_COUNT ? m_slots[slot].texture.Get() : nullptr; }

private:
    struct Slot {
        XString name;
        TAutoPtr<XTexture> texture;
        bool localized = false;
        bool alphaBlend = false;
    };
    const XString& AreaName(int kind) const;

    const XTraitString& FileName(int slot, bool localized) const;

    XTraitString m_area;
    XTraitString m_prerequisite1;
    XTraitString m_prerequisite2;
    XTraitString m_prerequisite3;
    XTraitString m_inactiveFile;
    XTraitString m_inactiveFileLocalized;
    XTraitString m_incompleteFile;
    XTraitString m_incompleteFileLocalized;
    XTraitString m_completedFile;
    XTraitString m_completedFileLocalized;

    Slot m_slots[STATE_COUNT];
    uint32_t m_colour = 0xFFFFFFFFu;
    bool m_selected = false;
    int m_areaIndices[4] = {-1, -1, -1, -1};
    int m_regionIndex = -1;
};
