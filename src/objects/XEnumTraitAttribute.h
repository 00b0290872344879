#pragma once
// Attribute records of enumerated members. Texts are names: a value is written as its name
// and a name is read in any letter case, the first match in table order giving the value. A
// text that names no value leaves the member as it was and reports no change; a number is not
// a name. Without a table (GetEnumNames answers null) the value is written and read as a plain
// number. Files always hold the number. A value that no name covers is written as its number.
//
// XFontNameTraitAttrib names FONTTYPE values by the scene's twelve current font names; the
// scene hands its names over with SetFontNames and takes them back (null) when it goes.

#include "objects/TDefaultTraitAttributes.h"
#include "objects/XEnumNameTable.h"
#include "objects/XTraitEnums.h"

// Writes and reads an enumeration's text through a name table (null names: plain numbers).
void EnumValueToText(const XEnumNameTable& table, int value, char* buffer, size_t size);
// True when the text names a value (then stored in 'value'); with no names, atoi of the text.
bool EnumValueFromText(const XEnumNameTable& table, const char* text, int& value);

template <class Trait>
class XEnumTraitAttribute : public TDefaultTraitAttributes<Trait> {
public:
    using Value = typename Trait::ValueType;
    using TDefaultTraitAttributes<Trait>::TDefaultTraitAttributes;

    static constexpr XEnumNameTable kNames = EnumNameTable<Value>();

    // The enumeration's names, or null when it has none (now).
    virtual const char* const* GetEnumNames() const { return kNames.names; }

    void GetText(const void* owner, char* buffer, size_t size) const override
    {
        EnumValueToText(CurrentNames(), this->Member(owner).Get(), buffer, size);
    }
    void SetText(void* owner, const char* text, const TTraitAttributes*, void*& changed) const override
    {
        Trait& member = this->Member(owner);
        int value = member.Get();
        if (!EnumValueFromText(CurrentNames(), text, value))
            return;
        member.Set(static_cast<Value>(value));
        changed = &member.Get();
    }
    void ParseText(void* target, const char* text) const override
    {
        int value = *static_cast<Value*>(target);
        if (EnumValueFromText(CurrentNames(), text, value))
            *static_cast<Value*>(target) = static_cast<Value>(value);
    }

protected:
    // The table in force now: GetEnumNames with its count and first value.
    virtual XEnumNameTable CurrentNames() const { return XEnumNameTable{GetEnumNames(), kNames.count, kNames.first}; }
};
template <class E, class Owner, class Default>
XEnumTraitAttribute(const char*, XTraitEnum<E> Owner::*, Default) -> XEnumTraitAttribute<XTraitEnum<E>>;

class XFontNameTraitAttrib : public XEnumTraitAttribute<XTraitEnum<FONTTYPE>> {
public:
    static constexpr int kFontCount = 12;

    using XEnumTraitAttribute<XTraitEnum<FONTTYPE>>::XEnumTraitAttribute;

    // The scene's font names (kFontCount strings), or null while there is no scene.
    static void SetFontNames(const XString* names);

    // The current font names, or null while the first one is empty.
    const char* const* GetEnumNames() const override;

protected:
    XEnumNameTable CurrentNames() const override { return XEnumNameTable{GetEnumNames(), kFontCount, 0}; }
};
