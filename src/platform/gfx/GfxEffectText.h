#pragma once
// The text form of an effect file (".fx"), which a modder reads and edits without a tool:
//
//     effect SimpleHLSL;
//
//     struct Light { float3 vPos; float3 vDir; float4 vDiffuse; };
//
//     float4x4 mWorldViewProj : WORLDVIEWPROJECTION;
//     int iVsTechnique : VSTECHNIQUE = 0;
//     float3 vDiffuse : MATERIALDIFFUSE = {1, 1, 1} < string UIName = "Diffuse"; >;
//     Light lights[4];
//     texture tDiffuse : TEXTUREDIFFUSE;
//
//     technique Simple {
//         pass P0 {
//             ZEnable = true;
//             SrcBlend = SrcAlpha;
//             program glsl330 vertex <<GLSL
//             #version 330 core
//             ...
//             GLSL
//         }
//     }
//
// Comments are "//" to the end of the line and "/* ... */". A parameter's type is one of bool,
// int, float, float2, float3, float4, float4x4, texture, texturecube or a structure declared
// before it; "[n]" makes it an array. A default lists every scalar of the whole value (braces
// may nest and are only grouping); true and false are 1 and 0. Annotations are
// "< type name = value; ... >" after the parameter, technique or pass name. A pass holds render
// states ("Name = value;", names and values as GfxEffectDesc.h lists them, or numbers) and
// program stages: "program <backend> <stage> <<WORD", then the source lines up to a line that
// holds WORD alone. Names and keywords are case-sensitive; state names and values are not.

#include "platform/gfx/GfxEffectDesc.h"

#include <cstddef>

// False with the first error's line, column and text; 'out' is then unspecified.
bool GfxParseEffectText(const char* text, size_t size, GfxEffectDesc& out, GfxEffectError& error);

// The text form of a description, which GfxParseEffectText reads back to the same description.
std::string GfxWriteEffectText(const GfxEffectDesc& desc);
