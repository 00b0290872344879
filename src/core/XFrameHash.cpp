/*
 * Folds engine state into one 64-bit value, byte by byte. The typed Add calls all end in AddBytes,
 * so the order of calls matters as much as the values. Compute starts a fresh hasher and passes it
 * through the registered contributors, so repeated calls do not affect each other.
 */
#include "core/XFrameHash.h"

#include <cstring>

void XFrameHasher::AddBytes(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        m_value ^= bytes[i];
        m_value *= 0x100000001b3ull;
    }
}

void XFrameHasher::AddU32(uint32_t value)
{
    // Lowest byte first by shifting, so the result does not depend on the machine's byte order.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    AddBytes(bytes, sizeof bytes);
}

void XFrameHasher::AddU64(uint64_t value)
{
    AddU32(static_cast<uint32_t>(value));
    AddU32(static_cast<uint32_t>(value >> 32));
}

void XFrameHasher::AddFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    AddU32(bits);
}

void XFrameHasher::AddText(const char* text)
{
    if (text)
        AddBytes(text, std::strlen(text));
    // The terminator keeps neighbouring texts apart: "ab" then "c" hashes differently from "a"
    // then "bc".
    const uint8_t terminator = 0;
    AddBytes(&terminator, 1);
}

void XFrameStateHash::Register(const char* name, Contributor contributor, const void* context)
{
    if (!contributor)
        return;
    for (const Entry& entry : m_entries) {
        // The name is not part of the key: the same pair under another name is ignored and the
        // first name stays.
        if (entry.contributor == contributor && entry.context == context)
            return;
    }
    m_entries.Add(Entry{name, contributor, context});
}

void XFrameStateHash::Unregister(Contributor contributor, const void* context)
{
    for (int i = 0; i < m_entries.GetCount(); ++i) {
        if (m_entries[i].contributor == contributor && m_entries[i].context == context) {
            m_entries.RemoveAt(i);
            return;
        }
    }
}

uint64_t XFrameStateHash::Compute() const
{
    XFrameHasher hasher;
    for (const Entry& entry : m_entries) {
        hasher.AddText(entry.name);
        entry.contributor(hasher, entry.context);
    }
    return hasher.GetValue();
}
