#pragma once
// XStringT, the engine's string, over 8-bit text (XString) and 16-bit wide text (XWString).
// One pointer to a record {text, length, capacity}; the text lives in the string heap with room
// for capacity + 1 characters and is always NUL-terminated. Every empty string points at one
// shared, never-written empty record, so empty strings cost nothing. Copies are deep (no
// sharing, no reference count); assignment reuses a buffer that is large enough; append grows
// to the exact new length. A string is used by one thread at a time.

#include "core/XMemory.h"
#include "core/XStringHeap.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <class T>
struct CharTraitsCRT;

template <>
struct CharTraitsCRT<char> {
    static size_t Length(const char* text) { return std::strlen(text); }
    static int Compare(const char* a, const char* b) { return std::strcmp(a, b); }
};

template <>
struct CharTraitsCRT<char16_t> {
    static size_t Length(const char16_t* text)
    {
        size_t n = 0;
        while (text[n])
            ++n;
        return n;
    }
    static int Compare(const char16_t* a, const char16_t* b)
    {
        for (;; ++a, ++b) {
            if (*a != *b)
                return *a < *b ? -1 : 1;
            if (!*a)
                return 0;
        }
    }
};

// ASCII-only case folding, as every name comparison of the engine does.
template <class T>
constexpr T FoldAsciiUpper(T c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<T>(c - ('a' - 'A')) : c;
}

template <class T, class Traits = CharTraitsCRT<T>>
class XStringT {
public:
    struct XStringData {
        T* text;
        int32_t length;
        int32_t capacity;
    };

    XStringT() : m_data(EmptyRecord()) { EnsureStringHeap(); }
    XStringT(const T* text) : XStringT() { Assign(text); }
    XStringT(const T* text, int count) : XStringT() { AssignBuffer(text, count); }
    XStringT(const XStringT& other) : XStringT() { AssignBuffer(other.m_data->text, other.m_data->length); }
    XStringT(XStringT&& other) noexcept : m_data(other.m_data) { other.m_data = EmptyRecord(); }
    ~XStringT() { FreeData(m_data); }

    XStringT& operator=(const XStringT& other)
    {
        AssignBuffer(other.m_data->text, other.m_data->length);
        return *this;
    }
    XStringT& operator=(XStringT&& other) noexcept
    {
        if (this != &other) {
            FreeData(m_data);
            m_data = other.m_data;
            other.m_data = EmptyRecord();
        }
        return *this;
    }
    XStringT& operator=(const T* text)
    {
        Assign(text);
        return *this;
    }
    XStringT& operator+=(const T* text)
    {
        Append(text);
        return *this;
    }
    XStringT& operator+=(const XStringT& other)
    {
        AppendBuffer(other.m_data->text, other.m_data->length);
        return *this;
    }

    // content
    const T* GetText() const { return m_data->text; }
    int GetLength() const { return m_data->length; }
    int GetCapacity() const { return m_data->capacity; }
    bool IsEmpty() const { return m_data->length == 0; }
    bool UsesSharedEmptyRecord() const { return m_data == EmptyRecord(); }

    // assignment and growth
    void Clear()
    {
        FreeData(m_data);
        m_data = EmptyRecord();
    }
    void Assign(const T* text) { AssignBuffer(text, text ? CheckedLength(text) : 0); }
    void AssignBuffer(const T* src, int count)
    {
        if (count <= 0 || !src) {
            Clear();
            return;
        }
        if (m_data->capacity < count) {
            // 'src' may point into the old buffer: copy before freeing it.
            XStringData* old = m_data;
            Allocate(count);
            std::memcpy(m_data->text, src, count * sizeof(T));
            FreeData(old);
        } else {
            std::memmove(m_data->text, src, count * sizeof(T));
        }
        m_data->text[count] = 0;
        m_data->length = count;
    }
    void Append(const T* text)
    {
        if (text)
            AppendBuffer(text, CheckedLength(text));
    }
    void AppendBuffer(const T* src, int count)
    {
        if (!src || count <= 0)
            return;
        const int length = m_data->length;
        if (count > kMaxLength - length)
            ThrowEngineException(QDV_EXCEPTION_OUT_OF_MEMORY);
        if (length + count > m_data->capacity) {
            if (m_data == EmptyRecord()) {
                Allocate(count);
                std::memcpy(m_data->text, src, count * sizeof(T));
            } else {
                // The record stays; only its text moves ('src' may lie in the old text, freed
                // after the copy).
                T* text = static_cast<T*>(StringHeapAlloc((static_cast<size_t>(length) + count + 1) * sizeof(T)));
                std::memcpy(text, m_data->text, length * sizeof(T));
                std::memcpy(text + length, src, count * sizeof(T));
                StringHeapFree(m_data->text);
                m_data->text = text;
                m_data->capacity = length + count;
            }
        } else {
            std::memmove(m_data->text + length, src, count * sizeof(T));
        }
        m_data->length = length + count;
        m_data->text[m_data->length] = 0;
    }
    void RemoveFromEnd(int count)
    {
        if (!KeepsTextAfterRemoving(count))
            return;
        m_data->length -= count;
        m_data->text[m_data->length] = 0;
    }
    void RemoveFromStart(int count)
    {
        if (!KeepsTextAfterRemoving(count))
            return;
        m_data->length -= count;
        std::memmove(m_data->text, m_data->text + count, (m_data->length + 1) * sizeof(T));
    }

    // printf-style formatting of 8-bit strings; the text is sized to fit, never cut.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        FormatV(format, args);
        va_end(args);
    }
    void FormatV(const char* format, va_list args);

    // comparison
    // strcmp semantics; a null argument compares as greater (1).
    int Compare(const T* text) const { return text ? Traits::Compare(m_data->text, text) : 1; }
    // The same with ASCII letters folded to upper case.
    int CompareNoCase(const T* text) const
    {
        if (!text)
            return 1;
        for (const T* a = m_data->text;; ++a, ++text) {
            const T ca = FoldAsciiUpper(*a);
            const T cb = FoldAsciiUpper(*text);
            if (ca != cb)
                return static_cast<std::make_unsigned_t<T>>(ca) < static_cast<std::make_unsigned_t<T>>(cb) ? -1 : 1;
            if (!ca)
                return 0;
        }
    }
    bool operator==(const T* text) const { return Compare(text) == 0; }
    bool operator==(const XStringT& other) const { return Compare(other.m_data->text) == 0; }

    // record management, as the growth rules above use them
    static void FreeData(XStringData* data)
    {
        if (data == EmptyRecord())
            return;
        StringHeapFree(data->text);
        delete data;
    }
    // Points at a fresh record of 'count' characters' capacity; does not free the previous one.
    void Allocate(int count)
    {
        if (count <= 0) {
            m_data = EmptyRecord();
            return;
        }
        if (count > kMaxLength)
            ThrowEngineException(QDV_EXCEPTION_OUT_OF_MEMORY);
        T* text = static_cast<T*>(StringHeapAlloc((static_cast<size_t>(count) + 1) * sizeof(T)));
        XStringData* data;
        try {
            data = new XStringData{text, 0, count};
        } catch (...) {
            StringHeapFree(text);
            throw;
        }
        text[0] = 0;
        text[count] = 0;
        m_data = data;
    }

    static constexpr int kMaxLength = INT32_MAX - 1;

private:
    // False when removing 'count' characters leaves nothing to trim: nothing to remove, or
    // everything removed (the string is then emptied).
    bool KeepsTextAfterRemoving(int count)
    {
        if (m_data == EmptyRecord() || count <= 0)
            return false;
        if (count >= m_data->length) {
            Clear();
            return false;
        }
        return true;
    }
    static XStringData* EmptyRecord()
    {
        static T emptyText[1] = {0};
        static XStringData empty{emptyText, 0, 0};
        return &empty;
    }
    static int CheckedLength(const T* text)
    {
        const size_t length = Traits::Length(text);
        if (length > static_cast<size_t>(kMaxLength))
            ThrowEngineException(QDV_EXCEPTION_OUT_OF_MEMORY);
        return static_cast<int>(length);
    }

    XStringData* m_data;
};

using XString = XStringT<char>;
using XWString = XStringT<char16_t>;

template <>
void XStringT<char>::FormatV(const char* format, va_list args);

// Lower-cases the ASCII letters of the text; other bytes stay.
void LowerAscii(XString& text);
