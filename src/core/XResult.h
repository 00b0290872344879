#pragma once
// 32-bit result codes in the style the engine's services report them: 0 is success, a
// negative value names the failure.

#include <cstdint>

using XRESULT = int32_t;

constexpr XRESULT S_OK = 0;
constexpr XRESULT E_FAIL = static_cast<XRESULT>(0x80004005u);
constexpr XRESULT E_INVALIDARG = static_cast<XRESULT>(0x80070057u);
constexpr XRESULT E_NOT_FOUND = static_cast<XRESULT>(0x80070490u);
constexpr XRESULT E_INSUFFICIENT_BUFFER = static_cast<XRESULT>(0x8007007Au);
