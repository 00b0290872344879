#pragma once
// The attribute kinds of members that hold one value through a trait (TTrait.h):
// - TTraitAttributesBase: reads and writes the member through its trait;
// - TTraitAttributesPrims: adds text (the trait's), the raw field forms and value copies;
// - TDefaultTraitAttributes: adds the default value (strings: a text, null for the empty one),
//   and the named kinds below, which add nothing but say how a member is presented.
//
// A record is built from a key, the member and, for the kinds with one, a default:
//     TDefaultTraitAttributes{"Waypoint.Velocity Units Sec", &XPlacedObject::m_velocity, 10.0f}
// where the member's trait type selects the kind's template argument. The same kinds describe
// the fields of plain records, from a pointer to the bare field, with the trait kind named:
//     TDefaultTraitAttributes<XTraitAngle>{"Angle", &RANGE_DATA::angle, 0.0f}
// Range kinds take a minimum and a maximum besides the default; neither is kept nor enforced.

#include "objects/TTrait.h"
#include "objects/TTraitAttributes.h"

template <class Trait>
class TTraitAttributesBase : public TTraitAttributes {
public:
    using TraitType = Trait;

    template <class Owner>
    TTraitAttributesBase(const char* key, Trait Owner::* member) : TTraitAttributes(key, MemberOffset(member))
    {
    }

    void Read(XFile& stream, void* owner) const override { Member(owner).Read(stream); }
    void Write(XFileBuffer& buffer, const void* owner) const override { Member(owner).Write(buffer); }

protected:
    // For the fields of plain records.
    TTraitAttributesBase(const char* key, ptrdiff_t location) : TTraitAttributes(key, location) {}

    Trait& Member(void* owner) const { return At<Trait>(owner); }
    const Trait& Member(const void* owner) const { return At<Trait>(owner); }
};

template <class Trait>
class TTraitAttributesPrims : public TTraitAttributesBase<Trait> {
public:
    using Value = typename Trait::ValueType;
    using TTraitAttributesBase<Trait>::TTraitAttributesBase;

    template <class Record>
    TTraitAttributesPrims(const char* key, Value Record::* field)
        : TTraitAttributesBase<Trait>(key, MemberOffset(field))
    {
    }

    void GetText(const void* owner, char* buffer, size_t size) const override
    {
        TTraitAttributes::GetText(owner, buffer, size);
        this->Member(owner).GetText(buffer, size);
    }
    void SetText(void* owner, const char* text, const TTraitAttributes*, void*& changed) const override
    {
        Trait& member = this->Member(owner);
        member.SetText(text);
        changed = &member.Get();
    }
    void ReadRaw(XFile& stream, void* record) const override
    {
        TBinaryForm<Value>::Read(stream, this->template At<Value>(record));
    }
    void WriteRaw(XFileBuffer& buffer, const void* record) const override
    {
        TBinaryForm<Value>::Write(buffer, this->template At<Value>(record));
    }
    void ParseText(void* value, const char* text) const override
    {
        Trait::TextTraits::Parse(*static_cast<Value*>(value), text);
    }
    void CopyValue(void* destination, const void* source) const override
    {
        this->Member(destination).Set(this->Member(source).Get());
    }
    void CopyRaw(void* destination, const void* source) const override
    {
        this->template At<Value>(destination) = this->template At<Value>(source);
    }
};

template <class Trait>
class TDefaultTraitAttributes : public TTraitAttributesPrims<Trait> {
public:
    using Value = typename Trait::ValueType;
    using Default = typename Trait::DefaultType;

    template <class Owner>
    TDefaultTraitAttributes(const char* key, Trait Owner::* member, const Default& defaultValue)
        : TTraitAttributesPrims<Trait>(key, member), m_default(defaultValue)
    {
    }
    template <class Record>
    TDefaultTraitAttributes(const char* key, Value Record::* field, const Default& defaultValue)
        : TTraitAttributesPrims<Trait>(key, field), m_default(defaultValue)
    {
    }

    const Default& GetDefault() const { return m_default; }

    void SetDefault(void* owner) const override { this->Member(owner) = m_default; }
    void SetDefaultRaw(void* record) const override { this->template At<Value>(record) = m_default; }

private:
    Default m_default;
};

// The kinds that add nothing to their base kind: each is its own class, named for how its
// member is presented (a range, a colour, a command string, a list of names). Their records are
// built as their base kind's; range kinds also accept a minimum and a maximum after the default
// and drop them, so values outside the range load, parse, copy and save unchanged.
template <class Base>
class TTraitKind : public Base {
public:
    template <class MemberPointer, class... Range>
    TTraitKind(const char* key, MemberPointer member, const typename Base::Default& defaultValue, Range...)
        : Base(key, member, defaultValue)
    {
    }
};

template <class Trait>
class TRangeTraitAttributes : public TTraitKind<TDefaultTraitAttributes<Trait>> {
public:
    using TTraitKind<TDefaultTraitAttributes<Trait>>::TTraitKind;
};
template <class Trait, class Owner, class... Arguments>
TRangeTraitAttributes(const char*, Trait Owner::*, Arguments...) -> TRangeTraitAttributes<Trait>;

template <class Trait>
class TColorTraitAttributes : public TTraitKind<TDefaultTraitAttributes<Trait>> {
public:
    using TTraitKind<TDefaultTraitAttributes<Trait>>::TTraitKind;
};
template <class Trait, class Owner, class... Arguments>
TColorTraitAttributes(const char*, Trait Owner::*, Arguments...) -> TColorTraitAttributes<Trait>;

class XboolTraitAttribute : public TTraitKind<TDefaultTraitAttributes<XTraitbool>> {
public:
    using TTraitKind<TDefaultTraitAttributes<XTraitbool>>::TTraitKind;
};

// A string that holds a command.
class XStringCmdTraitAttribute : public TTraitKind<TDefaultTraitAttributes<XTraitString>> {
public:
    using TTraitKind<TDefaultTraitAttributes<XTraitString>>::TTraitKind;
};
