#pragma once
// Vertex declarations: the engine's four immediate-mode vertex formats, each a device
// declaration with its stride, and the helpers that read declaration element lists (as mesh
// files store them, ended by an element of stream 0xFF).
//
//   format 0: position, colour                          stride 16
//   format 1: position, normal, colour                  stride 28
//   format 2: position, colour, texture coordinates     stride 24
//   format 3: position, normal, colour, texture coords  stride 36
//
// Game thread only; the declarations need the graphics device (g_pGfxDevice).

#include "platform/gfx/GfxTypes.h"

#include <cstdint>

class GfxVertexDeclaration;

// The most elements a declaration read from a file may have, end marker included.
constexpr int kMaxVertexElements = 64;

class XVertexDecl {
public:
    XVertexDecl() = default;
    XVertexDecl(const XVertexDecl&) = delete;
    XVertexDecl& operator=(const XVertexDecl&) = delete;
    ~XVertexDecl() { Release(); }

    // Releases any previous declaration first; false when the device refuses (or there is
    // none).
    bool Create(const GfxVertexElement* elements, int stride);
    void Release();

    GfxVertexDeclaration* GetDeclaration() const { return m_pDecl; }
    int GetStride() const { return m_nStride; }

private:
    GfxVertexDeclaration* m_pDecl = nullptr;
    int m_nStride = 0;
};

constexpr int kImmediateVertexFormatCount = 4;

// Creates formats 0 to 3 in order, stopping at the first failure; true when all four exist.
bool CreateVertexDecls();
void ReleaseVertexDecls();
// Format 0..3; null for another number.
XVertexDecl* GetVertexDecl(int format);
// The elements of format 0..3, end marker included; null for another number.
const GfxVertexElement* GetVertexDeclElements(int format);

// Names for diagnostics: "POSITION" .. "SAMPLE" ("UNRECOGNIZED" beyond), "FLOAT1" .. "UNUSED".
const char* GetDeclUsageName(int usage);
const char* GetDeclTypeName(int type);
// The bytes of one element of the type; 0 beyond UNUSED.
int GetDeclTypeSize(int type);

// Counts the elements up to and including the end marker, looking at no more than 'limit';
// -1 when there is no end marker among them.
int CountVertexElements(const GfxVertexElement* elements, int limit);
// The offset of the first element of that usage and index, scanning to the end marker; -1
// when there is none.
int FindVertexElementOffset(const GfxVertexElement* elements, int usage, int usageIndex);
// That element's bytes inside 'vertex', or null.
void* GetVertexElement(const GfxVertexElement* elements, int usage, int usageIndex, void* vertex);
// Removes element 'index', moving the following ones down and reducing their offsets by its
// size; returns that size (0 for an index at or past the end marker).
int RemoveVertexElement(GfxVertexElement* elements, int index);
