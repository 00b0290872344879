#pragma once
// Flexible vertex formats as vertex declarations, and the sizes of declaration types. A
// flexible format lays its parts out in a fixed order: position (XYZ, XYZW or the screen-space
// XYZRHW), normal, point size, diffuse, specular, then the texture coordinate sets with the
// sizes the high bits give. Blend-weight positions are not stored by the engine and give no
// elements.

#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

// The elements of one stream (stream 0), ending with kGfxDeclEnd; 'stride' gets the vertex size.
// False, with nothing appended, for a format without a position this layer knows.
bool GfxElementsFromFvf(uint32_t fvf, std::vector<GfxVertexElement>& out, uint32_t& stride);

// Bytes one element of a declaration type takes; 0 for an unknown type.
uint32_t GfxDeclTypeBytes(uint8_t type);

// Copies a declaration up to and including its end marker. False for one without an end
// marker within 65 elements, which is refused rather than read past.
bool GfxCopyDeclaration(const GfxVertexElement* elements, std::vector<GfxVertexElement>& out);
