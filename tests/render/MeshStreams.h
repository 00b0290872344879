#pragma once
// Byte writers for render-mesh tests: geometry records, sub-mesh and KD-tree streams laid out
// by hand, field by field, as the files hold them.

#include "core/XFileBuffer.h"
#include "core/XString.h"
#include "platform/gfx/GfxTypes.h"
#include "render/XMesh.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class ByteWriter {
public:
    ByteWriter& I32(int32_t v) { return Raw(&v, 4); }
    ByteWriter& U16(uint16_t v) { return Raw(&v, 2); }
    ByteWriter& U8(uint8_t v) { return Raw(&v, 1); }
    ByteWriter& F32(float v) { return Raw(&v, 4); }
    ByteWriter& Bool(bool v) { return U8(v ? 1 : 0); }
    ByteWriter& Str(const char* text)
    {
        XFileBuffer buffer;
        buffer.WriteString(XString(text));
        return Raw(buffer.GetBuffer(), buffer.GetPosition());
    }
    ByteWriter& Raw(const void* p, size_t n)
    {
        bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    ByteWriter& Element(uint16_t stream, uint16_t offset, uint8_t type, uint8_t usage)
    {
        return U16(stream).U16(offset).U8(type).U8(0).U8(usage).U8(0);
    }
    ByteWriter& End() { return Element(0xFF, 0, GFX_DECLTYPE_UNUSED, 0); }
    // An empty trait list (every trait at its default), as a default object writes it.
    template <class T>
    ByteWriter& DefaultTraits()
    {
        T object;
        XFileBuffer buffer;
        object.SaveTraits(buffer);
        return Raw(buffer.GetBuffer(), buffer.GetPosition());
    }

    std::string bytes;
};

// Geometry of four positions (stride 12) with 16-bit indices: a list of 9 and a strip of 5.
inline void WriteGeometry(ByteWriter& w)
{
    w.I32(14).I32(4).I32(12).I32(0);
    w.I32(2).Element(0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION).End();
    for (int v = 0; v < 4; ++v)
        w.F32(static_cast<float>(v)).F32(0).F32(0);
    const uint16_t indices[14] = {0, 1, 2, 1, 2, 3, 2, 3, 0, 0, 1, 2, 3, 0};
    w.Raw(indices, sizeof indices);
    w.I32(2).I32(GFX_PT_TRIANGLELIST).I32(9).I32(GFX_PT_TRIANGLESTRIP).I32(5);
}

// The shared part of a sub-mesh: traits, name, sphere, flags, bindings, geometry.
inline void WriteShared(ByteWriter& w, const char* name, const XSphere& sphere, bool translucent, bool geometry = true)
{
    w.DefaultTraits<XMeshShared>().Str(name);
    w.F32(sphere.centre.x).F32(sphere.centre.y).F32(sphere.centre.z).F32(sphere.radius);
    w.Bool(false).Bool(translucent).Bool(false);
    w.I32(2).I32(7).I32(-1);  // bone bindings
    w.Bool(geometry);
    if (geometry)
        WriteGeometry(w);
}

// A whole sub-mesh record (type id first).
inline std::string SubMeshRecord(const char* name, const std::vector<int32_t>& materials,
                                 const XSphere& sphere = XSphere({0, 0, 0}, 1), bool translucent = false,
                                 const std::vector<float>& corners = {})
{
    ByteWriter w;
    w.I32(TypeId::XMesh);
    WriteShared(w, name, sphere, translucent);
    w.I32(static_cast<int32_t>(materials.size()));
    for (int32_t m : materials)
        w.I32(m);
    w.Bool(false);  // not skinned
    w.I32(static_cast<int32_t>(corners.size()));
    for (float c : corners)
        w.F32(c);
    w.Bool(false);  // no chained mesh
    return w.bytes;
}
