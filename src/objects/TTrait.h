#pragma once
// Traits: the reflected members of data-driven classes. A trait is a small member object that
// holds one value and knows how to read it from an object file, write it into a file buffer,
// turn it into text and parse it back; most kinds also keep a second, "design" copy of the
// value that owners save and restore for chosen members. A class describes its traits to the
// engine through static attribute records (TTraitAttributes.h), which name each member with its
// dotted key, locate it and carry its default; the traits supply the per-kind behaviour.
//
// Construction leaves values zeroed; every class that holds traits finishes its constructor by
// giving each member its declared default through its records. Reading, writing, text and
// defaults touch only the value; the design copy changes only through SaveDesignValue and
// RestoreDesignValue. Copy-assigning a trait copies the value and the design copy.
// A trait belongs to its owner's thread.
//
// This header holds the interface and the scalar kinds: the primitives (integers, floats,
// angles, bool), strings and enumerations.

#include "objects/TBinaryForm.h"
#include "objects/TTextTraits.h"

#include <cstddef>
#include <cstdint>

class ITrait {
public:
    // Replaces the value with its binary form read from the stream.
    virtual void Read(XFile&) {}
    // Appends the value's binary form.
    virtual void Write(XFileBuffer&) const {}
    // Writes the text form into the buffer (cut to 'size') and returns the buffer; kinds
    // without text write nothing and return null.
    virtual char* GetText(char*, size_t) const { return nullptr; }
    virtual void SetText(const char*) {}
    // Every kind but the unlisted record arrays answers true.
    virtual bool IsListed() const { return true; }

protected:
    ITrait() = default;
    ITrait(const ITrait&) = default;
    ITrait& operator=(const ITrait&) = default;
    ~ITrait() = default;
};

// The alignment a trait keeps its value at; matrices and placements ask for 16 bytes.
template <class T>
struct TTraitValueAlignment {
    static constexpr size_t value = alignof(T);
};

// The type of the default an attribute record carries for a value: strings take a text (null
// for the empty string), every other value type itself.
template <class T>
struct TTraitDefault {
    using Type = T;
};
template <>
struct TTraitDefault<XString> {
    using Type = const char*;
};

// A trait that holds one value of type T.
template <class T>
class TTrait : public ITrait {
public:
    using ValueType = T;
    using DefaultType = typename TTraitDefault<T>::Type;

    TTrait() : m_value() {}

    const T& Get() const { return m_value; }
    T& Get() { return m_value; }
    void Set(const T& value) { m_value = value; }
    operator const T&() const { return m_value; }
    TTrait& operator=(const T& value)
    {
        m_value = value;
        return *this;
    }

protected:
    alignas(TTraitValueAlignment<T>::value) T m_value;
};

// A trait with a design copy of its value; its binary form is the value's (TBinaryForm.h).
template <class T>
class TTraitDesign : public TTrait<T> {
public:
    using TTrait<T>::operator=;

    void Read(XFile& stream) override { TBinaryForm<T>::Read(stream, this->m_value); }
    void Write(XFileBuffer& buffer) const override { TBinaryForm<T>::Write(buffer, this->m_value); }
    virtual void RestoreDesignValue() { this->m_value = m_design; }
    virtual void SaveDesignValue() { m_design = this->m_value; }

    const T& GetDesignValue() const { return m_design; }

protected:
    alignas(TTraitValueAlignment<T>::value) T m_design{};
};

// A design trait whose text form comes from a text-traits class (TTextTraits.h).
template <class T, class TextTraitsT>
class TTraitPrimitive : public TTraitDesign<T> {
public:
    using TextTraits = TextTraitsT;
    using TTraitDesign<T>::operator=;

    char* GetText(char* buffer, size_t size) const override
    {
        TextTraits::Format(this->m_value, buffer, size);
        return buffer;
    }
    void SetText(const char* text) override { TextTraits::Parse(this->m_value, text); }
};

using XTraitInt = TTraitPrimitive<int32_t, TTextTraits<int32_t>>;
// The 32-bit unsigned member ("unsigned long" of the file format, 4 bytes).
using XTraitUInt = TTraitPrimitive<uint32_t, TTextTraits<uint32_t>>;
using XTraitFloat = TTraitPrimitive<float, TTextTraits<float>>;
// A float angle held in radians, written in degrees.
using XTraitAngle = TTraitPrimitive<float, XAngleTextTraits>;

class XTraitbool : public TTraitPrimitive<bool, TTextTraits<bool>> {
public:
    using TTraitPrimitive<bool, TTextTraits<bool>>::operator=;
};

// An engine string member; its defaults are texts (null for the empty string).
class XTraitString : public TTraitPrimitive<XString, TTextTraits<XString>> {
public:
    using TTraitPrimitive<XString, TTextTraits<XString>>::operator=;

    XTraitString& operator=(const char* text)
    {
        m_value.Assign(text);
        return *this;
    }
    // Copies both the value and the design value.
    void CopyFrom(const XTraitString& other)
    {
        m_value = other.m_value;
        m_design = other.m_design;
    }
};

// A member of enumeration E: a 32-bit value whose own text is its number; its attribute record
// gives it names (XEnumTraitAttribute.h).
template <class E>
class XTraitEnum : public TTraitPrimitive<E, TTextTraits<E>> {
public:
    static_assert(sizeof(E) == 4, "enumerated members are 32-bit values");
    using TTraitPrimitive<E, TTextTraits<E>>::operator=;
};
