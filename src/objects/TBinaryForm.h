#pragma once
// Binary forms of member values in object files: TBinaryForm<T>::Read (XFile&, T&) replaces a
// value with what the stream holds, ::Write (XFileBuffer&, const T&) appends it. Every form is
// little-endian with no padding, alignment or terminator:
//   bool 1 byte (any non-zero byte reads as true); int32, uint32, float, enumerations 4 bytes;
//   uint16 2 bytes; strings a uint16 length and the characters (reading trims trailing white
//   space); Vec2 8, Vec3 12, XColorFloat 16 (r, g, b, a), XColorDWord 4 (0xAARRGGBB), Mat4 64
//   (row by row), XPlacement 88 (matrix, scale, rotation); a plain record its fields in
//   field-list order; a growable array a uint32 count and the elements.
// A short stream throws the engine's file error from the stream; a count that cannot fit in
// the bytes left fails the same way before anything is allocated.

#include "core/TArray.h"
#include "core/XFileBuffer.h"
#include "core/XMathStream.h"
#include "core/XString.h"
#include "objects/TTraitAttributes.h"

#include <cstdint>
#include <type_traits>

// Throws QDV_EXCEPTION_TYPE 1 when 'count' items of at least 'minimumBytes' bytes each cannot
// all be in what is left of the stream.
void CheckStreamCount(XFile& stream, uint64_t count, uint64_t minimumBytes);

template <class T>
struct TBinaryForm;

// Integers, floats, enumerations and packed colours: their bytes as they stand in memory.
template <class T>
concept StoredAsInMemory =
    (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T> || std::is_same_v<T, XColorDWord>;

template <StoredAsInMemory T>
struct TBinaryForm<T> {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 4, "one value, no padding");
    static constexpr uint64_t kMinimumSize = sizeof(T);
    static void Read(XFile& stream, T& value) { stream.ReadPod(value); }
    static void Write(XFileBuffer& buffer, const T& value) { buffer.WritePod(value); }
};

// The math value types through their stream forms (core/XMathStream.h).
template <class T, size_t Size, void (*ReadValue)(XFile&, T&), void (*WriteValue)(XFile&, const T&)>
struct TMathBinaryForm {
    static constexpr uint64_t kMinimumSize = Size;
    static void Read(XFile& stream, T& value) { ReadValue(stream, value); }
    static void Write(XFileBuffer& buffer, const T& value) { WriteValue(buffer, value); }
};
template <>
struct TBinaryForm<Vec2> : TMathBinaryForm<Vec2, 8, ReadVec2, WriteVec2> {};
template <>
struct TBinaryForm<Vec3> : TMathBinaryForm<Vec3, 12, ReadVec3, WriteVec3> {};
template <>
struct TBinaryForm<XColorFloat> : TMathBinaryForm<XColorFloat, 16, ReadXColorFloat, WriteXColorFloat> {};
template <>
struct TBinaryForm<Mat4> : TMathBinaryForm<Mat4, 64, ReadMat4, WriteMat4> {};
template <>
struct TBinaryForm<XPlacement> : TMathBinaryForm<XPlacement, 88, ReadXPlacement, WriteXPlacement> {};

template <>
struct TBinaryForm<bool> {
    static constexpr uint64_t kMinimumSize = 1;
    static void Read(XFile& stream, bool& value) { stream.ReadBool(value); }
    static void Write(XFileBuffer& buffer, bool value) { buffer.WriteBool(value); }
};

template <>
struct TBinaryForm<XString> {
    static constexpr uint64_t kMinimumSize = 2;
    static void Read(XFile& stream, XString& value) { stream.ReadString(value); }
    static void Write(XFileBuffer& buffer, const XString& value) { buffer.WriteString(value); }
};

template <TraitRecord S>
struct TBinaryForm<S> {
    // A record holds at least one field of at least one byte.
    static constexpr uint64_t kMinimumSize = 1;
    static void Read(XFile& stream, S& value) { ReadFields(stream, S::TraitFields(), &value); }
    static void Write(XFileBuffer& buffer, const S& value) { WriteFields(buffer, S::TraitFields(), &value); }
};

template <class T>
struct TBinaryForm<TArray<T>> {
    static constexpr uint64_t kMinimumSize = 4;
    // The array ends up with exactly the count read; it grows only as elements arrive, so a
    // damaged count cannot make it allocate more than the stream can fill.
    static void Read(XFile& stream, TArray<T>& array)
    {
        uint32_t count = 0;
        stream.ReadPod(count);
        CheckStreamCount(stream, count, TBinaryForm<T>::kMinimumSize);
        TArray<T> values;
        for (uint32_t i = 0; i < count; ++i)
            TBinaryForm<T>::Read(stream, *values.AddZeroed());
        array = std::move(values);
    }
    static void Write(XFileBuffer& buffer, const TArray<T>& array)
    {
        buffer.Write32(static_cast<uint32_t>(array.GetCount()));
        for (const T& value : array)
            TBinaryForm<T>::Write(buffer, value);
    }
};
