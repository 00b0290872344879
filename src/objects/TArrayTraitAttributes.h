#pragma once
// Attribute records of array and list members.
// - TArrayTraitAttributes<Array>: a fixed array (XTraitArrayFixed<T, N>) or a growable array of
//   values (XTraitArray<T>) with one default for every element. A fixed array defaults all N
//   elements and copies element by element; a growable one defaults the elements it holds (an
//   empty array stays empty) and copies as a whole. The same record describes a bare array field
//   of a plain record (T[N], or TArray<T>: the "Connections" of a waypoint).
// - TArrayStructTraitAttributes<Array>: an array of plain records (XTraitStructArrayFixed<S, N>
//   or XTraitArray<S>), defaulted field by field on each element; a fixed array also copies
//   field by field, a growable one as a whole.
// - TListTraitAttributes: a list of owned objects, read and written through its trait.
// A fixed array of names or numbers has a text form: its elements separated by commas, blanks
// around each dropped, an empty one empty and those past the text unchanged ("Bullet, , Rocket"). Other
// arrays and lists have none. The named kinds add nothing but say how a member is presented.

#include "objects/TDefaultTraitAttributes.h"
#include "objects/XTraitCollection.h"
#include "objects/TTextTraits.h"
#include "objects/XTraitStruct.h"

#include <string>
#include <string_view>

template <class Array>
concept FixedTraitArray = requires { Array::kCount; };

// The bare field an array attribute describes inside a plain record: T[N] or TArray<T>.
template <class Array>
struct TArrayField {
    using Type = TArray<typename Array::ElementType>;
};
template <FixedTraitArray Array>
struct TArrayField<Array> {
    using Type = typename Array::ElementType[Array::kCount];
};

template <class Array>
class TArrayTraitAttributes : public TTraitAttributesBase<Array> {
public:
    using Element = typename Array::ElementType;
    using Default = typename Array::DefaultType;

    template <class Owner>
    TArrayTraitAttributes(const char* key, Array Owner::* member, const Default& defaultValue)
        : TTraitAttributesBase<Array>(key, member), m_default(defaultValue)
    {
    }
    // A bare array field of a plain record.
    template <class Record>
    TArrayTraitAttributes(const char* key, typename TArrayField<Array>::Type Record::* field,
                          const Default& defaultValue)
        : TTraitAttributesBase<Array>(key, MemberOffset(field)), m_default(defaultValue)
    {
    }

    const Default& GetDefault() const { return m_default; }

    void SetElementDefault(void* owner, int index) const override
    {
        Array& member = this->Member(owner);
        if (index >= 0 && index < Count(member))
            Data(member)[index] = m_default;
    }
    void SetDefault(void* owner) const override
    {
        Array& member = this->Member(owner);
        SetAll(Data(member), Count(member));
    }
    void SetDefaultRaw(void* record) const override
    {
        if constexpr (FixedTraitArray<Array>)
            SetAll(FixedField(record), Array::kCount);
        else
            SetAll(GrowableField(record).GetData(), GrowableField(record).GetCount());
    }
    void ReadRaw(XFile& stream, void* record) const override
    {
        if constexpr (FixedTraitArray<Array>) {
            for (int i = 0; i < Array::kCount; ++i)
                TBinaryForm<Element>::Read(stream, FixedField(record)[i]);
        } else {
            TBinaryForm<TArray<Element>>::Read(stream, GrowableField(record));
        }
    }
    void WriteRaw(XFileBuffer& buffer, const void* record) const override
    {
        if constexpr (FixedTraitArray<Array>) {
            for (int i = 0; i < Array::kCount; ++i)
                TBinaryForm<Element>::Write(buffer, FixedField(record)[i]);
        } else {
            TBinaryForm<TArray<Element>>::Write(buffer, GrowableField(record));
        }
    }
    void SetText(void* owner, const char* text, const TTraitAttributes*, void*& changed) const override
    {
        if constexpr (FixedTraitArray<Array> && requires(Element& e) { TTextTraits<Element>::Parse(e, ""); }) {
            Array& member = this->Member(owner);
            std::string_view rest = text ? text : "";
            for (int i = 0; i < Array::kCount; ++i) {
                const size_t comma = rest.find(',');
                std::string_view item = rest.substr(0, comma);
                const size_t first = item.find_first_not_of(" \t");
                item = first == std::string_view::npos ? std::string_view() : item.substr(first);
                item = item.substr(0, item.find_last_not_of(" \t") + 1);
                const std::string element(item);
                TTextTraits<Element>::Parse(member.GetData()[i], element.c_str());
                if (comma == std::string_view::npos)
                    break;
                rest.remove_prefix(comma + 1);
            }
            changed = &member;
        } else {
            TTraitAttributesBase<Array>::SetText(owner, text, nullptr, changed);
        }
    }
    void CopyValue(void* destination, const void* source) const override
    {
        if constexpr (FixedTraitArray<Array>)
            this->Member(destination).CopyFrom(this->Member(source));
        else
            this->Member(destination).Get() = this->Member(source).Get();
    }
    void CopyRaw(void* destination, const void* source) const override
    {
        if constexpr (FixedTraitArray<Array>) {
            for (int i = 0; i < Array::kCount; ++i)
                FixedField(destination)[i] = FixedField(source)[i];
        } else {
            GrowableField(destination) = GrowableField(source);
        }
    }

private:
    static Element* Data(Array& member)
    {
        if constexpr (FixedTraitArray<Array>)
            return member.GetData();
        else
            return member.Get().GetData();
    }
    static int Count(const Array& member)
    {
        if constexpr (FixedTraitArray<Array>)
            return Array::kCount;
        else
            return member.Get().GetCount();
    }
    void SetAll(Element* elements, int count) const
    {
        for (int i = 0; i < count; ++i)
            elements[i] = m_default;
    }
    Element* FixedField(void* record) const { return &this->template At<Element>(record); }
    const Element* FixedField(const void* record) const { return &this->template At<Element>(record); }
    TArray<Element>& GrowableField(void* record) const { return this->template At<TArray<Element>>(record); }
    const TArray<Element>& GrowableField(const void* record) const
    {
        return this->template At<TArray<Element>>(record);
    }

    Default m_default;
};
template <class Array, class Owner, class Default>
TArrayTraitAttributes(const char*, Array Owner::*, Default) -> TArrayTraitAttributes<Array>;

template <class Array>
class TArrayStructTraitAttributes : public TTraitAttributesBase<Array> {
public:
    using Record = typename Array::ElementType;
    using TTraitAttributesBase<Array>::TTraitAttributesBase;

    void SetDefault(void* owner) const override
    {
        for (Record& element : Elements(this->Member(owner)))
            SetFieldDefaults(Record::TraitFields(), &element);
    }
    void CopyValue(void* destination, const void* source) const override
    {
        if constexpr (FixedTraitArray<Array>)
            this->Member(destination).CopyFrom(this->Member(source));
        else
            this->Member(destination).Get() = this->Member(source).Get();
    }

private:
    struct Range {
        Record* first;
        Record* last;
        Record* begin() const { return first; }
        Record* end() const { return last; }
    };
    static Range Elements(Array& member)
    {
        if constexpr (FixedTraitArray<Array>)
            return {member.GetData(), member.GetData() + Array::kCount};
        else
            return {member.Get().begin(), member.Get().end()};
    }
};
template <class Array, class Owner>
TArrayStructTraitAttributes(const char*, Array Owner::*) -> TArrayStructTraitAttributes<Array>;

template <class List>
class TListTraitAttributes : public TTraitAttributesBase<List> {
public:
    using TTraitAttributesBase<List>::TTraitAttributesBase;
};
template <class P, class Owner>
TListTraitAttributes(const char*, XTraitList<P> Owner::*) -> TListTraitAttributes<XTraitList<P>>;

// The array kinds that add nothing but the way they are presented (TTraitKind,
// TDefaultTraitAttributes.h).
template <class Array>
class TArrayStringCBTraitAttributes : public TTraitKind<TArrayTraitAttributes<Array>> {
public:
    using TTraitKind<TArrayTraitAttributes<Array>>::TTraitKind;
};
template <class Array, class Owner, class... Arguments>
TArrayStringCBTraitAttributes(const char*, Array Owner::*, Arguments...) -> TArrayStringCBTraitAttributes<Array>;

template <class Array>
class TArrayStringCmdTraitAttributes : public TTraitKind<TArrayTraitAttributes<Array>> {
public:
    using TTraitKind<TArrayTraitAttributes<Array>>::TTraitKind;
};
template <class Array, class Owner, class... Arguments>
TArrayStringCmdTraitAttributes(const char*, Array Owner::*, Arguments...) -> TArrayStringCmdTraitAttributes<Array>;

template <class Array>
class TArrayRangeTraitAttributes : public TTraitKind<TArrayTraitAttributes<Array>> {
public:
    using TTraitKind<TArrayTraitAttributes<Array>>::TTraitKind;
};
template <class Array, class Owner, class... Arguments>
TArrayRangeTraitAttributes(const char*, Array Owner::*, Arguments...) -> TArrayRangeTraitAttributes<Array>;

template <class Array>
class TArrayColorDWordTraitAttributes : public TTraitKind<TArrayTraitAttributes<Array>> {
public:
    using TTraitKind<TArrayTraitAttributes<Array>>::TTraitKind;
};
template <class Array, class Owner, class... Arguments>
TArrayColorDWordTraitAttributes(const char*, Array Owner::*, Arguments...) -> TArrayColorDWordTraitAttributes<Array>;

// Floats indexed by an enumeration.
template <class Array>
class TArrayEnumFloatTraitAttributes : public TTraitKind<TArrayTraitAttributes<Array>> {
public:
    using TTraitKind<TArrayTraitAttributes<Array>>::TTraitKind;
};
template <class Array, class Owner, class... Arguments>
TArrayEnumFloatTraitAttributes(const char*, Array Owner::*, Arguments...) -> TArrayEnumFloatTraitAttributes<Array>;

template <class Array>
class XArrayEnumTraitAttributes : public TTraitKind<TArrayTraitAttributes<Array>> {
public:
    using TTraitKind<TArrayTraitAttributes<Array>>::TTraitKind;
};
template <class Array, class Owner, class... Arguments>
XArrayEnumTraitAttributes(const char*, Array Owner::*, Arguments...) -> XArrayEnumTraitAttributes<Array>;

template <class Array>
class XNamedBonesTraitAttrib : public TTraitKind<TArrayTraitAttributes<Array>> {
public:
    using TTraitKind<TArrayTraitAttributes<Array>>::TTraitKind;
};
template <class Array, class Owner, class... Arguments>
XNamedBonesTraitAttrib(const char*, Array Owner::*, Arguments...) -> XNamedBonesTraitAttrib<Array>;

template <class Array>
class XUIMusicNamesTraitAttrib : public TTraitKind<TArrayTraitAttributes<Array>> {
public:
    using TTraitKind<TArrayTraitAttributes<Array>>::TTraitKind;
};
template <class Array, class Owner, class... Arguments>
XUIMusicNamesTraitAttrib(const char*, Array Owner::*, Arguments...) -> XUIMusicNamesTraitAttrib<Array>;

template <class Array>
class TAmmoTypeModifierTraitAttrib : public TTraitKind<TArrayTraitAttributes<Array>> {
public:
    using TTraitKind<TArrayTraitAttributes<Array>>::TTraitKind;
};
template <class Array, class Owner, class... Arguments>
TAmmoTypeModifierTraitAttrib(const char*, Array Owner::*, Arguments...) -> TAmmoTypeModifierTraitAttrib<Array>;
