// libFuzzer target: one binary effect file per input. A damaged file must fail with a message;
// one that reads must write back byte for byte and make an effect on the null device.

#include "platform/gfx/GfxDeviceNull.h"
#include "platform/gfx/GfxEffect.h"
#include "platform/gfx/GfxEffectBinary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GfxEffectDesc desc;
    GfxEffectError error;
    if (!GfxReadEffectBinary(data, size, desc, error)) {
        if (error.message.empty())
            std::abort();
        return 0;
    }
    const std::vector<uint8_t> written = GfxWriteEffectBinary(desc);
    if (written.size() != size || std::memcmp(written.data(), data, size) != 0)
        std::abort();
    static GfxDeviceNull* device = new GfxDeviceNull(GfxPresentParameters{}, 0);
    GfxEffect* effect = nullptr;
    if (GfxFailed(device->CreateEffect(desc, 0, &effect)) || !effect)
        std::abort();
    for (const GfxEffectParameterDesc& p : desc.parameters)
        if (!p.semantic.empty() && !effect->GetParameterBySemantic(0, p.semantic.c_str()))
            std::abort();
    effect->Release();
    return 0;
}
