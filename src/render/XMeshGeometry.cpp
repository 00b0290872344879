/*
 * Turns a geometry record into device buffers and back, and draws the result. XMeshGeometry::Read
 * takes the counts, stride and flags first, because the stride sizes the vertex bytes and flag bit
 * 0 sizes the index bytes; XMeshBuffers then reads vertices, indices and groups in that order, and
 * Write follows the same sequence. Without a device the bytes are skipped on reading and written
 * as zeros, so the stream layout holds either way. Bind must come before Draw, which issues the
 * draws but sets no buffers. GetTriangle reads indices from memory the caller passes in, not from
 * the device buffer.
 */
#include "render/XMeshGeometry.h"

#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "core/XGlobalManagers.h"
#include "core/XMemory.h"
#include "platform/gfx/GfxDevice.h"
#include "render/XGraphics.h"

#include <cstring>

namespace {

// 256 MiB. Keeping sizes at or below this also means the cast to uint32_t in CreateFilled cannot
// lose bits.
constexpr int64_t kMaxBufferBytes = 0x10000000;

// A null destination still moves the stream forward by 'bytes', so the next field is read from the
// right place whether or not a buffer could be filled.
void FillFromStream(XFile& stream, void* destination, size_t bytes)
{
    if (destination)
        stream.Read(destination, bytes);
    else
        stream.Seek(static_cast<int64_t>(bytes), os::FILE_CURRENT);
}

} // namespace

// The product is formed in 64 bits, so a large count cannot wrap and slip past the test. With 20
// bytes left after the count and 8-byte units, a count of 2 passes (16 bytes) and 3 throws (24
// bytes).
int32_t ReadMeshCount(XFile& stream, int64_t unitBytes)
{
    int32_t count = 0;
    stream.ReadPod(count);
    if (count < 0 || static_cast<int64_t>(count) * unitBytes > stream.Remaining())
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    return count;
}

bool ReadMeshFlag(XFile& stream)
{
    bool value = false;
    stream.ReadBool(value);
    return value;
}

// Leftover list indices are dropped: 7 indices make 2 list triangles, but 5 in a strip or fan. A
// strip of 1 index gives 0 rather than -1. Other types count as no primitives, so GetTriangle
// passes over such groups.
int GetGroupPrimitiveCount(int type, int indexCount)
{
    switch (type) {
    case GFX_PT_TRIANGLELIST: return indexCount / 3;
    case GFX_PT_TRIANGLESTRIP:
    case GFX_PT_TRIANGLEFAN: return indexCount >= 2 ? indexCount - 2 : 0;
    default: return 0;
    }
}

namespace {

// Creates a buffer of 'bytes' with 'create' and fills it from the stream; without a device
// (or when it refuses) the bytes are skipped. Bounded by what the stream still holds.
template <class Buffer, class Create>
void CreateFilled(XFile& stream, int64_t bytes, Buffer*& buffer, Create create)
{
    // Checked before the device is asked for memory, so a bad count in the stream cannot cause a
    // huge allocation.
    if (bytes > kMaxBufferBytes || bytes > stream.Remaining())
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    void* memory = nullptr;
    // 'memory' is non-null only after both the creation and the lock succeed; it decides below
    // whether bytes are copied or skipped, and whether an unlock is due.
    if (g_pGfxDevice && GfxSucceeded(create(static_cast<uint32_t>(bytes), &buffer)) &&
        GfxFailed(buffer->Lock(0, 0, &memory, 0)))
        memory = nullptr;
    try {
        FillFromStream(stream, memory, static_cast<size_t>(bytes));
    } catch (...) {
        // The read can throw while the buffer is locked. It is unlocked here, but the buffer
        // itself stays in the caller's pointer and is released with the object that holds it.
        if (memory)
            buffer->Unlock();
        throw;
    }
    if (memory)
        buffer->Unlock();
}

} // namespace

// Nothing here releases an older buffer, so the object must be released or new. vertexCount must
// already be set, and not negative.
void XMeshBuffers::ReadVertices(XFile& stream, int stride)
{
    // Comes before the stride test, so a record without vertices may have a stride of 0.
    if (vertexCount == 0)
        return;
    if (stride <= 0)
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    CreateFilled(stream, static_cast<int64_t>(vertexCount) * stride, vertexBuffer,
                 [](uint32_t size, GfxVertexBuffer** out) {
                     return g_pGfxDevice->CreateVertexBuffer(size, GFX_USAGE_WRITEONLY, 0, GFX_POOL_DEFAULT, out);
                 });
    // Bind passes the view, not the raw buffer, to XGraphics, so the view has to follow each
    // change of vertexBuffer.
    m_vertexView.Attach(vertexBuffer);
}

// 'indices32' picks both the byte count and the buffer format, which must agree: 36 indices take
// 72 bytes as 16-bit and 144 as 32-bit.
void XMeshBuffers::ReadIndices(XFile& stream, bool indices32)
{
    if (indexCount == 0)
        return;
    CreateFilled(stream, static_cast<int64_t>(indexCount) * (indices32 ? 4 : 2), indexBuffer,
                 [indices32](uint32_t size, GfxIndexBuffer** out) {
                     return g_pGfxDevice->CreateIndexBuffer(size, GFX_USAGE_WRITEONLY,
                                                            indices32 ? GFX_FMT_INDEX32 : GFX_FMT_INDEX16,
                                                            GFX_POOL_DEFAULT, out);
                 });
    m_indexView.Attach(indexBuffer);
}

// A count of 0 leaves the list empty, which Draw, GetPrimitiveCount and GetTriangle treat as one
// triangle list over the whole index buffer.
void XMeshBuffers::ReadGroups(XFile& stream)
{
    // A group is two int32 values, hence 8 bytes each.
    const int32_t count = ReadMeshCount(stream, 8);
    groups.SetSize(count);
    for (XPrimitiveGroup& group : groups) {
        stream.ReadPod(group.type);
        stream.ReadPod(group.indexCount);
    }
}

namespace {

// Writes exactly 'bytes' bytes, from the buffer if it can be locked and as zeros otherwise.
template <class Buffer>
void WriteBufferBytes(XFileBuffer& out, Buffer* buffer, int64_t bytes)
{
    void* memory = nullptr;
    if (bytes <= 0)
        return;
    if (buffer && GfxSucceeded(buffer->Lock(0, 0, &memory, GFX_LOCK_READONLY)) && memory) {
        out.Write(memory, static_cast<size_t>(bytes));
        buffer->Unlock();
        return;
    }
    // The counts are already in the stream, so the bytes they promise must follow, or a reader
    // would take the groups for vertex or index data.
    for (int64_t i = 0; i < bytes; ++i)
        out.WriteUInt8(0);
}

} // namespace

void XMeshBuffers::WriteVertices(XFileBuffer& buffer, int stride) const
{
    WriteBufferBytes(buffer, vertexBuffer, static_cast<int64_t>(vertexCount) * stride);
}

void XMeshBuffers::WriteIndices(XFileBuffer& buffer, bool indices32) const
{
    WriteBufferBytes(buffer, indexBuffer, static_cast<int64_t>(indexCount) * (indices32 ? 4 : 2));
}

void XMeshBuffers::WriteGroups(XFileBuffer& buffer) const
{
    buffer.Write32(static_cast<uint32_t>(groups.GetCount()));
    for (const XPrimitiveGroup& group : groups) {
        buffer.Write32(static_cast<uint32_t>(group.type));
        buffer.Write32(static_cast<uint32_t>(group.indexCount));
    }
}

// Detaches the views before the buffers go, so that neither view is left with a released buffer.
// The two counts stay as they are; XMeshGeometry::Release clears them itself.
void XMeshBuffers::Release()
{
    m_vertexView.Attach(nullptr);
    m_indexView.Attach(nullptr);
    GfxRelease(vertexBuffer);
    GfxRelease(indexBuffer);
    groups.RemoveAll();
}

bool XMeshBuffers::Bind(int stride) const
{
    if (!vertexBuffer || !indexBuffer || !g_pGraphics)
        return false;
    // XGraphics takes non-const views, while binding does not change this object; hence the casts.
    g_pGraphics->SetStreamSourceOffset(0, const_cast<XVertexBuffer*>(&m_vertexView), 0, stride);
    g_pGraphics->SetIndices(const_cast<XIndexBuffer*>(&m_indexView));
    return true;
}

int XMeshBuffers::Draw() const
{
    if (!vertexBuffer || !indexBuffer || !g_pGraphics)
        return 0;
    if (groups.IsEmpty()) {
        g_pGraphics->DrawIndexedPrimitive(GFX_PT_TRIANGLELIST, 0, vertexCount, indexCount / 3, 0);
        return indexCount / 3;
    }
    // 'start' is a position in the index buffer, not a primitive number. A list of 6 indices
    // followed by a strip of 5 is drawn from 0 and from 6, giving 2 + 3 = 5 primitives.
    int start = 0, drawn = 0;
    for (const XPrimitiveGroup& group : groups) {
        const int primitives = GetGroupPrimitiveCount(group.type, group.indexCount);
        g_pGraphics->DrawIndexedPrimitive(static_cast<GfxPrimitiveType>(group.type), 0, vertexCount, primitives,
                                          start);
        start += group.indexCount;
        drawn += primitives;
    }
    return drawn;
}

// Works from the counts alone, so unlike Draw it gives the same answer when there are no device
// buffers.
int XMeshBuffers::GetPrimitiveCount() const
{
    if (groups.IsEmpty())
        return indexCount / 3;
    int count = 0;
    for (const XPrimitiveGroup& group : groups)
        count += GetGroupPrimitiveCount(group.type, group.indexCount);
    return count;
}

// Finds the group that holds triangle t by taking off the primitives of the groups before it, then
// works out three index positions by primitive type. 'indexData' must hold indexCount indices of
// the given size. a, b and c are written only on success.
bool XMeshBuffers::GetTriangle(int t, const void* indexData, bool indices32, int& a, int& b, int& c) const
{
    if (t < 0 || !indexData)
        return false;
    // Stands in for an empty group list, so that the loop below serves both cases.
    const XPrimitiveGroup whole{GFX_PT_TRIANGLELIST, indexCount};
    const XPrimitiveGroup* begin = groups.IsEmpty() ? &whole : groups.begin();
    const XPrimitiveGroup* end = groups.IsEmpty() ? &whole + 1 : groups.end();
    int start = 0;
    for (const XPrimitiveGroup* group = begin; group != end; ++group) {
        const int primitives = GetGroupPrimitiveCount(group->type, group->indexCount);
        if (t < primitives) {
            int i0, i1, i2;
            switch (group->type) {
            case GFX_PT_TRIANGLELIST: i0 = start + 3 * t, i1 = i0 + 1, i2 = i0 + 2; break;
            case GFX_PT_TRIANGLESTRIP:
                i0 = start + t, i1 = i0 + 1, i2 = i0 + 2;
                // Odd strip triangles run the other way round, so the last two vertices are
                // swapped to keep one winding. With a strip starting at 6, t = 1 gives positions
                // 7, 9, 8.
                if (t & 1)
                    std::swap(i1, i2);
                break;
            // A fan shares its first vertex: t = 2 from start 0 gives positions 0, 3, 4.
            case GFX_PT_TRIANGLEFAN: i0 = start, i1 = start + t + 1, i2 = start + t + 2; break;
            default: return false;
            }
            // Group counts come from the stream separately from indexCount, so the positions are
            // checked before 'indexData' is read.
            if (i0 >= indexCount || i1 >= indexCount || i2 >= indexCount)
                return false;
            auto at = [&](int i) -> int {
                if (indices32) {
                    // Copied with memcpy because 'indexData' need not be aligned for the index
                    // type.
                    uint32_t v;
                    std::memcpy(&v, static_cast<const uint8_t*>(indexData) + 4 * static_cast<size_t>(i), 4);
                    return static_cast<int>(v);
                }
                uint16_t v;
                std::memcpy(&v, static_cast<const uint8_t*>(indexData) + 2 * static_cast<size_t>(i), 2);
                return v;
            };
            a = at(i0);
            b = at(i1);
            c = at(i2);
            return true;
        }
        // For a list of 6 indices and then a strip of 5, t = 3 becomes 1 and 'start' becomes 6,
        // the strip's second triangle.
        t -= primitives;
        start += group->indexCount;
    }
    return false;
}

void ReadVertexElements(XFile& stream, TArray<GfxVertexElement>& elements, XVertexDecl& declaration, int stride)
{
    int32_t count = 0;
    stream.ReadPod(count);
    if (count < 1 || count > kMaxVertexElements)
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    elements.SetSize(count);
    for (GfxVertexElement& e : elements) {
        stream.ReadPod(e.stream);
        stream.ReadPod(e.offset);
        stream.ReadPod(e.type);
        stream.ReadPod(e.method);
        stream.ReadPod(e.usage);
        stream.ReadPod(e.usageIndex);
    }
    // The table's own length must match the stored count, so one that ends early or lacks its end
    // marker is refused before a declaration is made from it.
    if (CountVertexElements(elements.GetData(), count) != count)
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    declaration.Create(elements.GetData(), stride);
}

// The field widths must match ReadVertexElements: two 16-bit values and four bytes, 8 bytes an
// element.
void WriteVertexElements(XFileBuffer& buffer, const TArray<GfxVertexElement>& elements)
{
    buffer.Write32(static_cast<uint32_t>(elements.GetCount()));
    for (const GfxVertexElement& e : elements) {
        buffer.Write16(e.stream);
        buffer.Write16(e.offset);
        buffer.WriteUInt8(e.type);
        buffer.WriteUInt8(e.method);
        buffer.WriteUInt8(e.usage);
        buffer.WriteUInt8(e.usageIndex);
    }
}

void XMeshGeometry::Read(XFile& stream)
{
    Release();
    try {
        stream.ReadPod(buffers.indexCount);
        stream.ReadPod(buffers.vertexCount);
        stream.ReadPod(stride);
        stream.ReadPod(flags);
        // These values are multiplied into buffer sizes further on, where the checks on the upper
        // bound alone would let a negative one through.
        if (buffers.indexCount < 0 || buffers.vertexCount < 0 || stride < 0)
            ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
        ReadVertexElements(stream, elements, declaration, stride);
        buffers.ReadVertices(stream, stride);
        buffers.ReadIndices(stream, Uses32BitIndices());
        buffers.ReadGroups(stream);
    } catch (...) {
        // Also clears counts that were already read, so a failed read leaves an empty geometry
        // rather than counts without buffers.
        Release();
        throw;
    }
}

void XMeshGeometry::Write(XFileBuffer& buffer) const
{
    buffer.Write32(static_cast<uint32_t>(buffers.indexCount));
    buffer.Write32(static_cast<uint32_t>(buffers.vertexCount));
    buffer.Write32(static_cast<uint32_t>(stride));
    buffer.Write32(static_cast<uint32_t>(flags));
    WriteVertexElements(buffer, elements);
    buffers.WriteVertices(buffer, stride);
    buffers.WriteIndices(buffer, Uses32BitIndices());
    buffers.WriteGroups(buffer);
}

void XMeshGeometry::Bind() const
{
    // Tested before the declaration is set, so that a geometry that cannot be drawn leaves the
    // graphics state alone.
    if (!buffers.vertexBuffer || !buffers.indexBuffer || !g_pGraphics)
        return;
    g_pGraphics->SetVertexDeclaration(declaration.GetDeclaration());
    buffers.Bind(stride);
}

void XMeshGeometry::Draw() const { buffers.Draw(); }

void XMeshGeometry::Release()
{
    buffers.Release();
    declaration.Release();
    elements.RemoveAll();
    // With the groups gone too, GetPrimitiveCount returns 0 from here on.
    buffers.indexCount = buffers.vertexCount = 0;
    stride = flags = 0;
}
