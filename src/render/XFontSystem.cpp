/*
 * Keeps the fonts and the one pair of buffers that their text quads share. Init builds the index
 * pattern a single time, so a batch has only to lock the vertex memory, write four corners per
 * glyph and draw with the ready indices. Before Init, the lock and the indices come back null.
 */
#include "render/XFontSystem.h"

#include "render/XIndexBuffer.h"
#include "render/XScreenVertex.h"
#include "render/XVertexBuffer.h"

XFontSystem::XFontSystem() = default;

XFontSystem::~XFontSystem() = default;

void XFontSystem::Init(const char* const* names, int count)
{
    if (m_initialised)
        return;
    m_initialised = true;
    for (TAutoPtr<XFont>& font : m_fonts)
        font.Reset(new XFont());
    if (!m_indices) {
        m_indices.Reset(new XIndexBufferImmediateMode(kBatchQuads * 6));
        if (uint16_t* index = m_indices->Lock()) {
            for (int i = 0; i < kBatchQuads; ++i) {
                const uint16_t v = static_cast<uint16_t>(4 * i);
                // Corners 1 and 2 are the edge the two triangles share: quad 1 gives 4 5 6 and 5 7
                // 6. The highest index, 4 * 2047 + 3 = 8191, fits 16 bits.
                const uint16_t pattern[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                                             static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 3),
                                             static_cast<uint16_t>(v + 2)};
                for (int k = 0; k < 6; ++k)
                    index[6 * i + k] = pattern[k];
            }
            m_indices->Unlock();
        }
    }
    if (!m_vertices)
        m_vertices.Reset(new XVertexBufferImmediateMode(sizeof(XScreenVertex), kBatchQuads * 4));
    for (int i = 0; i < kFontCount && i < count; ++i) {
        if (names && names[i] && *names[i])
            m_fonts[i]->Load(names[i]);
    }
}

XFont* XFontSystem::GetFont(int index) const
{
    return index >= 0 && index < kFontCount ? m_fonts[index].Get() : nullptr;
}

void XFontSystem::FlushBatches()
{
    for (TAutoPtr<XFont>& font : m_fonts) {
        if (!font)
            continue;
        if (font->GetBatchDepth() == 0)
            continue;
        font->FlushBatch();
        // Batches nest, so one EndBatch may not be enough; the loop counts on each call lowering
        // the depth.
        while (font->GetBatchDepth() > 0)
            font->EndBatch();
    }
}

XScreenVertex* XFontSystem::LockVertices()
{
    if (!m_vertices)
        return nullptr;
    // An open lock is closed first, so the pointer handed out comes from a new one.
    if (m_vertices->IsLocked())
        m_vertices->Unlock();
    return static_cast<XScreenVertex*>(m_vertices->Lock());
}

void XFontSystem::UnlockVertices()
{
    if (m_vertices)
        m_vertices->Unlock();
}

const uint16_t* XFontSystem::GetIndices() const { return m_indices ? m_indices->GetMemory() : nullptr; }
