#pragma once
// A window handle: a slot and a generation, so that a handle kept after its window went away
// finds nothing instead of freed memory. Zero is null. It fits the 64-bit message parameters.

#include <cstdint>

namespace app {

class WindowHandle {
public:
    WindowHandle() = default;
    static WindowHandle FromValue(uint64_t value)
    {
        WindowHandle handle;
        handle.m_value = value;
        return handle;
    }
    static WindowHandle Make(uint32_t slot, uint32_t generation)
    {
        return FromValue((static_cast<uint64_t>(generation) << 32) | slot);
    }

    uint64_t Value() const { return m_value; }
    uint32_t Slot() const { return static_cast<uint32_t>(m_value); }
    uint32_t Generation() const { return static_cast<uint32_t>(m_value >> 32); }
    explicit operator bool() const { return m_value != 0; }
    bool operator==(const WindowHandle&) const = default;

private:
    uint64_t m_value = 0;
};

} // namespace app
