#pragma once
// Attribute records: the static descriptors of reflected members. One record describes one
// member of one class: its dotted key ("Cam.User Control.Third Person.Speed"), where the member
// lies inside its owner (a byte offset), its default, and the operations that set the default,
// read and write the member's binary form, convert it to and from text and copy it between two
// owners. Objects carry no per-member metadata; every walk over an object's members goes through
// its class's records.
//
// Two uses share one record class:
// - a member of a class: the location is the offset of a trait object (TTrait.h) inside the
//   owner, and the "owner" operations (SetDefault, Read, Write, GetText, SetText, CopyValue)
//   reach the value through that trait;
// - a field of a plain record (a field list, below): the location is the offset of a bare value
//   inside the record, with no trait around it, and the "raw" operations (SetDefaultRaw,
//   ReadRaw, WriteRaw, ParseText, CopyRaw) work on it.
//
// An owner is passed as the address of the object itself. The classes that declare members form
// single-inheritance chains from one root, so every class of a chain starts at the object's
// address and a member's offset inside its declaring class is its offset inside the object.
//
// Records are built once, before the first object of their class, and never change afterwards;
// they may be read from any thread. The members they reach belong to the owner's thread.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <bit>
#include <concepts>

class XFile;
class XFileBuffer;

class TTraitAttributes {
public:
    TTraitAttributes(const char* key, ptrdiff_t location) : m_key(key), m_location(location) {}

    // The member's dotted key; null for members that cannot be set by name.
    const char* GetKey() const { return m_key; }
    ptrdiff_t GetLocation() const { return m_location; }

    // defaults
    virtual void SetElementDefault(void* owner, int index) const;
    virtual void SetDefault(void* owner) const;
    virtual void SetDefaultRaw(void* record) const;

    // text
    // Writes the member's text into the buffer (cut to 'size'); kinds without text write "".
    virtual void GetText(const void* owner, char* buffer, size_t size) const;
    // Parses the text into the member and sets 'changed' to the address of the value that
    // changed; kinds without text, and texts that change nothing, leave 'changed' alone.
    // 'field' is the field record MatchKey handed out, for members that are plain records.
    virtual void SetText(void* owner, const char* text, const TTraitAttributes* field, void*& changed) const;
    // True when the key names this member: equal byte for byte (case counts). A plain-record
    // member instead accepts its key, a point and one of its fields' keys, and hands that field
    // out; 'field' is left alone otherwise.
    virtual bool MatchKey(const char* key, const TTraitAttributes*& field) const;

    // binary form
    virtual void Read(XFile& stream, void* owner) const;
    virtual void Write(XFileBuffer& buffer, const void* owner) const;
    virtual void ReadRaw(XFile& stream, void* record) const;
    virtual void WriteRaw(XFileBuffer& buffer, const void* record) const;

    // values
    // Parses text into a value of the member's value type at 'value'.
    virtual void ParseText(void* value, const char* text) const;
    virtual void CopyValue(void* destination, const void* source) const;
    virtual void CopyRaw(void* destination, const void* source) const;

protected:
    ~TTraitAttributes() = default;

    // What lies at the location inside an owner or a record.
    template <class T>
    T& At(void* base) const
    {
        return *reinterpret_cast<T*>(static_cast<char*>(base) + m_location);
    }
    template <class T>
    const T& At(const void* base) const
    {
        return *reinterpret_cast<const T*>(static_cast<const char*>(base) + m_location);
    }

private:
    const char* m_key;
    ptrdiff_t m_location;
};

// A null-terminated table of records: a class's members, or a plain record's fields, in
// declaration order. For a class, this order is the order of its members in object files.
using XTraitTable = const TTraitAttributes* const*;

// One link of an attribute chain: a class's table and the link of the nearest ancestor that
// declares members. The chain of the root class has no base and an empty table.
struct XTraitAttributeLink {
    const XTraitAttributeLink* base;
    XTraitTable table;

    // The root's link: no base, no members.
    static const XTraitAttributeLink& Empty();
};

// The byte offset of a data member inside its class. In the Itanium C++ ABI, which every
// compiler of this project follows, a pointer to data member holds exactly that offset.
template <class Class, class Member>
ptrdiff_t MemberOffset(Member Class::* member)
{
    static_assert(sizeof(member) == sizeof(ptrdiff_t), "a pointer to data member is its offset");
    return std::bit_cast<ptrdiff_t>(member);
}

// Walks over the fields of a plain record, in field-list order.
void SetFieldDefaults(XTraitTable fields, void* record);
void ReadFields(XFile& stream, XTraitTable fields, void* record);
void WriteFields(XFileBuffer& buffer, XTraitTable fields, const void* record);
void CopyFields(XTraitTable fields, void* destination, const void* source);
// The field of the list whose key, after the record's key and a point, makes up 'key'; null
// when there is none. The record's key alone matches no field.
const TTraitAttributes* MatchFieldKey(XTraitTable fields, const char* recordKey, const char* key);

// A plain record type used as a member value has exactly one field list: its static
// TraitFields().
template <class S>
concept TraitRecord = requires {
    { S::TraitFields() } -> std::same_as<XTraitTable>;
};
