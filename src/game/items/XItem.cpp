/*
 * Implements the part of a record that all item definitions share. Trait tables are chained, each
 * starting from its parent's.
 */
#include "game/items/XItem.h"

#include "core/XFileBuffer.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"

XItem::XItem()
{
    // In a constructor, virtual calls stop at the class being built, so derived constructors call
    // this again for their own traits.
    SetTraitDefaults();
}

const XTraitAttributeLink& XItem::ClassTraits()
{
    using C = XItem;
    static const TTraitTable traits{XFileObject::ClassTraits(),
        XboolTraitAttribute{"Item.Seperator Follows", &C::m_separatorFollows, false},
    };
    return traits.Link();
}

void XItem::Load(XFile& stream)
{
    // The order must match Save: base part, name, traits.
    XFileObjectTyped::Load(stream);
    stream.ReadString(m_objectName);
    LoadTraits(stream);
}

void XItem::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_objectName);
    SaveTraits(buffer);
}

const char* XItem::TextOrNull(const XTraitString& trait)
{
    return trait.Get().IsEmpty() ? nullptr : trait.Get().GetText();
}

XItemRTG::XItemRTG()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XItemRTG::ClassTraits()
{
    using C = XItemRTG;
    static const TTraitTable traits{XItem::ClassTraits(),
        TDefaultTraitAttributes{"Item.RtgName", &C::m_rtgName, nullptr},
    };
    return traits.Link();
}
