#pragma once
// The engine's two colour forms. XColorDWord is one packed 32-bit value 0xAARRGGBB (in memory
// the bytes are blue, green, red, alpha); XColorFloat holds red, green, blue and alpha as
// floats in 0..1. Plain values.

#include <cstdint>

struct XColorDWord {
    uint32_t value = 0;

    constexpr XColorDWord() = default;
    constexpr XColorDWord(uint32_t argb) : value(argb) {}
    static constexpr XColorDWord FromBytes(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
    {
        return XColorDWord(static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
                           static_cast<uint32_t>(green) << 8 | blue);
    }

    constexpr uint8_t Red() const { return static_cast<uint8_t>(value >> 16); }
    constexpr uint8_t Green() const { return static_cast<uint8_t>(value >> 8); }
    constexpr uint8_t Blue() const { return static_cast<uint8_t>(value); }
    constexpr uint8_t Alpha() const { return static_cast<uint8_t>(value >> 24); }
    constexpr operator uint32_t() const { return value; }
};

struct XColorFloat {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr XColorFloat() = default;
    constexpr XColorFloat(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

    // Each channel of the packed colour × 1/255.
    XColorFloat& FromDWord(XColorDWord color)
    {
        constexpr float kScale = 1.0f / 255.0f;
        r = color.Red() * kScale;
        g = color.Green() * kScale;
        b = color.Blue() * kScale;
        a = color.Alpha() * kScale;
        return *this;
    }
    // Channel-wise product with another colour.
    XColorFloat& Modulate(const XColorFloat& other)
    {
        r *= other.r;
        g *= other.g;
        b *= other.b;
        a *= other.a;
        return *this;
    }
    bool operator==(const XColorFloat&) const = default;
};

static_assert(sizeof(XColorDWord) == 4 && sizeof(XColorFloat) == 16, "file forms copy the value as it stands");
