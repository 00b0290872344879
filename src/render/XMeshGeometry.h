#pragma once
// The geometry of a render mesh: XMeshBuffers holds a vertex buffer, an index buffer and the
// primitive groups that split the indices (lists, strips, fans); XMeshGeometry adds the vertex
// declaration, the stride and the index size flag. KD-tree nodes hold XMeshBuffers alone and
// take the rest from their tree.
//
// Geometry record stream, little-endian: int32 index count, int32 vertex count, int32 stride,
// int32 flags (bit 0: 32-bit indices); int32 element count E (1 to 64, the last one the end
// marker) and E elements of 8 bytes {uint16 stream, uint16 offset, byte type, method, usage,
// usage index}; vertex count × stride vertex bytes; index count × 2 or 4 index bytes; int32
// group count and per group {int32 primitive type, int32 index count}.
// A record that is truncated, has negative or oversized counts, more elements than the table
// holds or no end marker throws QDV_EXCEPTION_TYPE 1; nothing of it is kept.
// Buffers live in the default pool of g_pGfxDevice; drawing goes through g_pGraphics.
// Game thread only.

#include "core/TArray.h"
#include "platform/gfx/GfxTypes.h"
#include "render/XIndexBuffer.h"
#include "render/XVertexBuffer.h"
#include "render/XVertexDecl.h"

#include <cstdint>

class XFile;
class XFileBuffer;

constexpr int32_t kMeshIndices32 = 0x1;

struct XPrimitiveGroup {
    int32_t type = GFX_PT_TRIANGLELIST;
    int32_t indexCount = 0;
};

// A count of records of 'unitBytes' each: negative, or more than the stream still holds,
// throws QDV_EXCEPTION_TYPE 1.
int32_t ReadMeshCount(XFile& stream, int64_t unitBytes);
bool ReadMeshFlag(XFile& stream);

// Triangles of a primitive type for an index count: n / 3 for lists, n - 2 for strips and fans.
int GetGroupPrimitiveCount(int type, int indexCount);

class XMeshBuffers {
public:
    XMeshBuffers() = default;
    XMeshBuffers(const XMeshBuffers&) = delete;
    XMeshBuffers& operator=(const XMeshBuffers&) = delete;
    ~XMeshBuffers() { Release(); }

    // Creates and fills the buffers from the stream (the record's layout); a count of 0 makes
    // no buffer.
    void ReadVertices(XFile& stream, int stride);
    void ReadIndices(XFile& stream, bool indices32);
    void ReadGroups(XFile& stream);
    void WriteVertices(XFileBuffer& buffer, int stride) const;
    void WriteIndices(XFileBuffer& buffer, bool indices32) const;
    void WriteGroups(XFileBuffer& buffer) const;
    void Release();

    // Stream 0 with the stride and the index buffer; false when a buffer is missing.
    bool Bind(int stride) const;
    // Every group as one indexed draw over the whole vertex range (one list without groups);
    // returns the primitives drawn, 0 when a buffer is missing.
    int Draw() const;
    int GetPrimitiveCount() const;
    // The vertices of triangle t counted over the groups; false past the end or in a group of
    // another type.
    bool GetTriangle(int t, const void* indexData, bool indices32, int& a, int& b, int& c) const;

    int indexCount = 0;
    int vertexCount = 0;
    TArray<XPrimitiveGroup> groups;
    GfxIndexBuffer* indexBuffer = nullptr;
    GfxVertexBuffer* vertexBuffer = nullptr;

private:
    XVertexBuffer m_vertexView{0, 0, false};
    XIndexBuffer m_indexView{0, false};
};

class XMeshGeometry {
public:
    XMeshGeometry() = default;
    XMeshGeometry(const XMeshGeometry&) = delete;
    XMeshGeometry& operator=(const XMeshGeometry&) = delete;

    void Read(XFile& stream);
    void Write(XFileBuffer& buffer) const;
    // The declaration, stream 0 and the indices; nothing when a buffer is missing.
    void Bind() const;
    void Draw() const;
    void Release();

    int GetPrimitiveCount() const { return buffers.GetPrimitiveCount(); }
    bool GetTriangle(int t, const void* indexData, int& a, int& b, int& c) const
    {
        return buffers.GetTriangle(t, indexData, (flags & kMeshIndices32) != 0, a, b, c);
    }
    bool Uses32BitIndices() const { return (flags & kMeshIndices32) != 0; }

    XMeshBuffers buffers;
    XVertexDecl declaration;
    TArray<GfxVertexElement> elements;  // as read, end marker included
    int stride = 0;
    int flags = 0;
};

// Reads E elements and makes the declaration: shared by geometry records and KD trees.
void ReadVertexElements(XFile& stream, TArray<GfxVertexElement>& elements, XVertexDecl& declaration, int stride);
void WriteVertexElements(XFileBuffer& buffer, const TArray<GfxVertexElement>& elements);
