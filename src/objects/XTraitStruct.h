#pragma once
// Traits over plain records and fixed arrays.
// - XTraitStruct<S>: a plain record S whose fields its static field list describes
//   (S::TraitFields(), TTraitAttributes.h); its binary form is each field in list order, and it
//   has no text of its own (each field is set by text under its own key).
// - XTraitArrayFixed<T, N>: exactly N elements, no design copy, no text; elements 0 to N-1 in
//   T's binary form. The named variants add nothing. XTraitStructArrayFixed copies its records
//   field by field; XTraitStructArrayFixedNoList differs only in not being listed.

#include "objects/TTrait.h"

template <TraitRecord S>
class XTraitStruct : public TTraitDesign<S> {
public:
    using TTraitDesign<S>::operator=;
};

template <class T, int N>
class XTraitArrayFixed : public ITrait {
public:
    static_assert(N > 0, "a fixed array has elements");
    using ElementType = T;
    // The type of one element's default in an attribute record.
    using DefaultType = typename TTraitDefault<T>::Type;
    static constexpr int kCount = N;

    XTraitArrayFixed() : m_values() {}

    void Read(XFile& stream) override
    {
        for (T& value : m_values)
            TBinaryForm<T>::Read(stream, value);
    }
    void Write(XFileBuffer& buffer) const override
    {
        for (const T& value : m_values)
            TBinaryForm<T>::Write(buffer, value);
    }
    // Assigns the other array's N elements to this one's.
    virtual void CopyFrom(const XTraitArrayFixed& other)
    {
        for (int i = 0; i < N; ++i)
            m_values[i] = other.m_values[i];
    }

    // Indexing is unchecked; callers keep indices below N.
    T& operator[](int index) { return m_values[index]; }
    const T& operator[](int index) const { return m_values[index]; }
    T* GetData() { return m_values; }
    const T* GetData() const { return m_values; }
    static constexpr int GetCount() { return N; }

protected:
    T m_values[N];
};

template <int N>
using XTraitStringArrayFixed = XTraitArrayFixed<XString, N>;
template <int N>
using XTraitFloatArrayFixed = XTraitArrayFixed<float, N>;
template <int N>
using XTraitIntArrayFixed = XTraitArrayFixed<int32_t, N>;
template <class E, int N>
using XTraitEnumArrayFixed = XTraitArrayFixed<E, N>;

template <TraitRecord S, int N>
class XTraitStructArrayFixed : public XTraitArrayFixed<S, N> {
public:
    // Field by field through the record's field list.
    void CopyFrom(const XTraitArrayFixed<S, N>& other) override
    {
        for (int i = 0; i < N; ++i)
            CopyFields(S::TraitFields(), &this->m_values[i], &other[i]);
    }
};

template <TraitRecord S, int N>
class XTraitStructArrayFixedNoList : public XTraitStructArrayFixed<S, N> {
public:
    bool IsListed() const override { return false; }
};
