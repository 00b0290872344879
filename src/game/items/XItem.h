#pragma once
// XItem, the root of the item definitions: plain named file objects that live once in the
// inventory (XInventory.h) and are found there by name or by a key of their kind. A record is
// the type id, the name and the traits; GetKind names the inventory list the item belongs to
// (-1 for the abstract roots). XItemRTG adds the display model ("Item.RtgName").
// Game thread only.

#include "objects/TTrait.h"
#include "objects/XNamedFileObject.h"

class XItem : public XNamedFileObject {
    QDV_DECLARE_TYPE(XItem, TypeId::XItem)

public:
    // The inventory lists, by GetKind.
    enum Kind : int {
        KIND_NONE = -1,
        KIND_PICKUP,
        KIND_AMMO,
        KIND_BARREL,
        KIND_HARD_HOLOGRAM,
        KIND_SKILL_LEVEL,
        KIND_POWERUP_LEVEL,
        KIND_SKILL,
        KIND_POWERUP,
        KIND_IMPACT_EFFECT,
        KIND_COUNT,
    };

    XItem();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
    // Applies every trait again.
    void PostLoad() override { OnAllTraitsChanged(); }

    virtual int GetKind() const { return KIND_NONE; }
    // String-table keys of the title and the description; null when the item has none.
    virtual const char* GetTitleKey() const { return nullptr; }
    virtual const char* GetDescriptionKey() const { return nullptr; }

    bool IsSeparatorFollows() const { return m_separatorFollows; }

protected:
    // A string trait's text, or null when it is empty.
    static const char* TextOrNull(const XTraitString& trait);

private:
    XTraitbool m_separatorFollows;
};

class XItemRTG : public XItem {
    QDV_DECLARE_TYPE(XItemRTG, TypeId::XItemRTG)

public:
    XItemRTG();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // The display model's resource name.
    virtual const char* GetRtgName() const { return m_rtgName.Get().GetText(); }

private:
    XTraitString m_rtgName;
};
