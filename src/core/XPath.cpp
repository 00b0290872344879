/*
 * Edits path text in a fixed buffer by measuring the result before writing any of it. Setting and
 * replacing go through ReplaceTail, which keeps a prefix and swaps the rest, and the appending
 * methods go through AppendAll.
 */
#include "core/XPath.h"

#include <cstring>

namespace {

// Puts 'tail' after the first 'keep' bytes of 'text'; false, and nothing changed, when the
// result would not fit in 'capacity' bytes with its terminator.
bool ReplaceTail(char* text, size_t capacity, size_t keep, const char* tail)
{
    const size_t n = tail ? std::strlen(tail) : 0;
    // Equality is refused as well, to leave the terminator its byte: a capacity of 260 holds 259
    // characters.
    if (keep + n >= capacity)
        return false;
    if (n > 0)
        std::memmove(text + keep, tail, n);
    text[keep + n] = 0;
    return true;
}

} // namespace

size_t XPath::GetLength() const
{
    return std::strlen(m_text);
}

bool XPath::AppendAll(const char* const* texts, int count)
{
    size_t length = GetLength();
    size_t total = length;
    for (int i = 0; i < count; ++i) {
        if (texts[i])
            total += std::strlen(texts[i]);
    }
    // The sum is checked before the first copy; otherwise a late text that did not fit would leave
    // half a path behind.
    if (total >= MAX_PATH)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!texts[i])
            continue;
        const size_t n = std::strlen(texts[i]);
        std::memmove(m_text + length, texts[i], n);
        length += n;
    }
    m_text[length] = 0;
    return true;
}

bool XPath::Set(const char* text)
{
    return ReplaceTail(m_text, MAX_PATH, 0, text);
}

bool XPath::Append(const char* text)
{
    // A null text adds nothing and still returns true.
    return AppendAll(&text, 1);
}

bool XPath::AppendFolder(const char* name, const char* extension)
{
    const char* texts[] = {"\\", name, extension};
    return AppendAll(texts, 3);
}

bool XPath::AppendWithExtension(const char* text, const char* extension)
{
    const char* texts[] = {text, extension};
    return AppendAll(texts, 2);
}

bool XPath::ReplaceFileName(const char* name)
{
    const char* slash = std::strrchr(m_text, '\\');
    // The backslash itself is kept: in "data\a.txt" it is at 4, so 5 bytes stay.
    const size_t keep = slash ? static_cast<size_t>(slash - m_text) + 1 : 0;
    return ReplaceTail(m_text, MAX_PATH, keep, name);
}

bool SetFileExtension(char* path, size_t capacity, const char* extension)
{
    if (!path || capacity == 0)
        return false;
    const char* dot = std::strrchr(path, '.');
    // The old dot is dropped, so "a.txt" with ".bak" becomes "a.bak"; a null extension just strips
    // the old one.
    const size_t keep = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
    return ReplaceTail(path, capacity, keep, extension);
}
