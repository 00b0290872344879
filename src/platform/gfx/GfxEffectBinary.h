#pragma once
// The binary form of an effect file (".fxb"), written by the engine's compile path and read in
// archive mode, little-endian throughout:
//
//     "QFXB"  uint32 version (1)
//     string name
//     uint32 structure count, each: string name, uint32 member count,
//            each member: string name, uint8 type, uint32 array size
//     uint32 parameter count, each: string name, uint8 type, int32 structure index,
//            uint32 array size, string semantic, uint32 default word count, the words,
//            annotations
//     uint32 technique count, each: string name, annotations, uint32 pass count,
//            each pass: string name, annotations, uint32 state count, each {uint32 state,
//            uint32 value}, uint32 program count, each: string backend, string stage,
//            string source
//     annotations: uint32 count, each: string name, string value, uint8 is-string
//     string: uint32 byte count, the bytes
//
// The reader checks every count against the bytes that are left and every value against the
// rules of the text form, so a damaged file fails with a message, never a crash.

#include "platform/gfx/GfxEffectDesc.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kGfxEffectBinaryVersion = 1;

// True when the bytes begin with the binary form's tag.
bool GfxIsEffectBinary(const void* bytes, size_t size);

std::vector<uint8_t> GfxWriteEffectBinary(const GfxEffectDesc& desc);
// False with a message (and position 0) for anything that is not a whole, valid binary form.
bool GfxReadEffectBinary(const void* bytes, size_t size, GfxEffectDesc& out, GfxEffectError& error);

// Either form, told apart by the tag.
bool GfxReadEffect(const void* bytes, size_t size, GfxEffectDesc& out, GfxEffectError& error);

// Checks what the text parser also checks (types, structure indices, array sizes, default
// lengths, unique names, known render states); false with the first fault.
bool GfxValidateEffect(const GfxEffectDesc& desc, GfxEffectError& error);
