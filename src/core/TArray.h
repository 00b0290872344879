#pragma once
// TArray, the engine's growable array: one block of elements from operator new[] (16-byte
// aligned), a count and a capacity. The block is allocated on the first growth and freed only
// when the size is set to 0, RemoveAll runs or the array is destroyed; it never shrinks
// otherwise. Growth rounds the wanted size up to a step that starts at 4 and doubles while it is
// under an eighth of the size, so each growth adds between an eighth and a quarter; elements
// move with one memmove (TElementTraits). Indexing is unchecked: callers keep indices below
// GetCount(). A failed allocation throws QDV_EXCEPTION_TYPE 0. Not synchronised.

#include "core/TElementTraits.h"
#include "core/XMemory.h"

#include <cstdint>
#include <cstring>
#include <utility>

template <class T, class Traits = TElementTraits<T>>
class TArray {
public:
    TArray() = default;
    TArray(const TArray& other) { CopyFrom(other); }
    TArray(TArray&& other) noexcept { TakeFrom(other); }
    ~TArray() { RemoveAll(); }

    TArray& operator=(const TArray& other)
    {
        if (this != &other) {
            RemoveAll();
            CopyFrom(other);
        }
        return *this;
    }
    TArray& operator=(TArray&& other) noexcept
    {
        if (this != &other) {
            RemoveAll();
            TakeFrom(other);
        }
        return *this;
    }

    // content
    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    bool IsEmpty() const { return m_count == 0; }
    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }
    T& operator[](int index) { return m_data[index]; }
    const T& operator[](int index) const { return m_data[index]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

    // growth; 'step' 0 chooses the step from the size
    void Reserve(int n, int step = 0)
    {
        if (m_capacity >= n)
            return;
        if (!m_data) {
            const int capacity = n > step ? n : step;
            m_data = AllocateBlock(capacity);
            m_capacity = capacity;
            return;
        }
        int64_t growth = step;
        if (growth <= 0) {
            growth = 4;
            while (growth * 8 < n)
                growth *= 2;
        }
        const int64_t rounded = (static_cast<int64_t>(n) + growth - 1) / growth * growth;
        if (rounded > INT32_MAX)
            ThrowEngineException(QDV_EXCEPTION_OUT_OF_MEMORY);
        T* block = AllocateBlock(static_cast<int>(rounded));
        Traits::Move(block, m_data, m_count);
        ::operator delete[](m_data);
        m_data = block;
        m_capacity = static_cast<int>(rounded);
    }

    void SetSize(int n, int step = 0)
    {
        if (n <= 0) {
            RemoveAll();
            return;
        }
        if (m_capacity < n)
            Reserve(n, step);
        if (n < m_count)
            Traits::Destroy(m_data + n, m_count - n);
        else
            Traits::Construct(m_data + m_count, n - m_count);
        m_count = n;
    }

    // Appends one zero-filled element (constructed as well when the type has a constructor) and
    // returns its address.
    T* AddZeroed()
    {
        if (m_count == m_capacity) {
            Reserve(m_count + 1, 0);
            std::memset(static_cast<void*>(m_data + m_count), 0,
                        static_cast<size_t>(m_capacity - m_count) * sizeof(T));
        }
        T* element = m_data + m_count;
        if constexpr (!std::is_trivially_default_constructible_v<T>)
            Traits::Construct(element, 1);
        ++m_count;
        return element;
    }
    T* AddNew() { return AddZeroed(); }

    void SetAtGrow(int index, const T& value)
    {
        if (index < 0)
            return;
        if (index == m_count && m_count < m_capacity) {
            // Appending into room already there: the same element as construct-then-assign.
            new (m_data + m_count) T(value);
            ++m_count;
            return;
        }
        if (index >= m_count) {
            // Copy first: 'value' may live in this array and move when it grows.
            T copy(value);
            SetSize(index + 1, 0);
            m_data[index] = std::move(copy);
            return;
        }
        m_data[index] = value;
    }
    // Appends through SetAtGrow; returns the new index.
    int Add(const T& value)
    {
        const int index = m_count;
        SetAtGrow(index, value);
        return index;
    }

    // Removes n elements from 'index' on; false (and nothing changed) for a range outside the array.
    bool RemoveAt(int index, int n = 1)
    {
        if (index < 0 || n < 0 || index > m_count || n > m_count - index)
            return false;
        Traits::Destroy(m_data + index, n);
        Traits::Move(m_data + index, m_data + index + n, m_count - index - n);
        m_count -= n;
        return true;
    }

    // Linear search from index 0; the first equal element wins.
    bool Find(const T& value, int* foundIndex = nullptr) const
    {
        for (int i = 0; i < m_count; ++i) {
            if (Traits::Equal(m_data[i], value)) {
                if (foundIndex)
                    *foundIndex = i;
                return true;
            }
        }
        return false;
    }
    int AddUnique(const T& value)
    {
        int index;
        if (Find(value, &index))
            return index;
        return Add(value);
    }

    // Empties the array and keeps the block.
    void Clear()
    {
        Traits::Destroy(m_data, m_count);
        if (m_count > 0)
            std::memset(static_cast<void*>(m_data), 0, static_cast<size_t>(m_count) * sizeof(T));
        m_count = 0;
    }
    // Empties the array and frees the block.
    void RemoveAll()
    {
        Traits::Destroy(m_data, m_count);
        ::operator delete[](m_data);
        m_data = nullptr;
        m_count = 0;
        m_capacity = 0;
    }

private:
    static T* AllocateBlock(int capacity)
    {
        return static_cast<T*>(::operator new[](static_cast<size_t>(capacity) * sizeof(T)));
    }
    void CopyFrom(const TArray& other)
    {
        if (other.m_count == 0)
            return;
        Reserve(other.m_count, 0);
        for (; m_count < other.m_count; ++m_count)
            new (m_data + m_count) T(other.m_data[m_count]);
    }
    void TakeFrom(TArray& other)
    {
        m_data = std::exchange(other.m_data, nullptr);
        m_count = std::exchange(other.m_count, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }

    T* m_data = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};
