// libFuzzer target: the HUD's formatting of data texts with arguments (fade texts, control
// strings). Any format and any arguments must give a bounded text: only "%s" and "%%" are
// conversions, whatever else the format holds is copied.
//
// Input: one byte of argument count (taken modulo 5) and one of the length limit, then UTF-16
// units; the first zero unit ends the format, each later one ends an argument.

#include "hud/XHudObjectMgr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int count = data[0] % 5;
    const int limit = data[1] * 4;
    std::vector<std::u16string> parts(1);
    for (size_t i = 2; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0)
            parts.emplace_back();
        else
            parts.back().push_back(unit);
    }
    std::vector<const char16_t*> args;
    for (size_t i = 1; i < parts.size() && static_cast<int>(args.size()) < count; ++i)
        args.push_back(parts[i].c_str());
    while (static_cast<int>(args.size()) < count)
        args.push_back(nullptr);
    const XWString text = FormatStringArgs(parts[0].c_str(), args.data(), count, limit);
    if (text.GetLength() > limit)
        __builtin_trap();
    return 0;
}
