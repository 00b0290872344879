#pragma once
// Traits over containers and owned objects.
// - XTraitList<P>: a list of owned objects derived from XFileObjectTyped (P provides the
//   record reader P::CreateFromStream, which refuses records of other kinds, and the writer
//   Save). Its binary form is a 32-bit count
//   and one complete object record per element, head to tail. Reading appends
//   what it reads after the elements already there (a count of 0 changes nothing); an element
//   that fails to load propagates its exception, and the elements read before it stay.
// - XTraitArray<T>: a growable array of plain values or records: a 32-bit count, then the
//   elements; reading sets the array to exactly that count.
// - XTraitPtr<T>: an optional owned object; its attribute record reads and writes the object.
// None of them has a text form. A count that cannot fit in the bytes left in the stream fails
// the read with the engine's file error before anything is allocated.

#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "core/TList.h"
#include "objects/TTrait.h"

#include <type_traits>
#include <utility>

template <class C>
class XTraitCollection : public TTrait<C> {
};

template <class P>
class XTraitList : public XTraitCollection<TList<TAutoPtr<P>>> {
public:
    using ElementType = P;

    void Read(XFile& stream) override
    {
        // The reader must be the element's own, which refuses records of other kinds; one
        // inherited from a base would let a base object pass for a P.
        static_assert(std::is_same_v<decltype(P::CreateFromStream(std::declval<XFile&>())), P*>,
                      "list elements declare their own type (QDV_DECLARE_TYPE)");
        uint32_t count = 0;
        TBinaryForm<uint32_t>::Read(stream, count);
        // Every record begins with its 4-byte type id.
        CheckStreamCount(stream, count, 4);
        for (uint32_t i = 0; i < count; ++i)
            this->m_value.AddTail(TAutoPtr<P>(P::CreateFromStream(stream)));
    }
    void Write(XFileBuffer& buffer) const override
    {
        TBinaryForm<uint32_t>::Write(buffer, static_cast<uint32_t>(this->m_value.GetCount()));
        for (const TAutoPtr<P>& element : this->m_value)
            element->Save(buffer);
    }
};

template <class T>
class XTraitArray : public XTraitCollection<TArray<T>> {
public:
    using ElementType = T;
    using DefaultType = typename TTraitDefault<T>::Type;

    void Read(XFile& stream) override { TBinaryForm<TArray<T>>::Read(stream, this->m_value); }
    void Write(XFileBuffer& buffer) const override { TBinaryForm<TArray<T>>::Write(buffer, this->m_value); }
};

template <class T>
class XTraitPtr : public TTrait<TAutoPtr<T>> {
public:
    T* operator->() const { return this->m_value.Get(); }
    explicit operator bool() const { return this->m_value.Get() != nullptr; }
};
