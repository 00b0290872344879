// libFuzzer target: one effect file's text form per input. A text that parses must write back
// to a text that parses to the same description, and to a binary form that reads back the same;
// an effect made from it on the null device must answer every lookup of its own names.

#include "platform/gfx/GfxDeviceNull.h"
#include "platform/gfx/GfxEffect.h"
#include "platform/gfx/GfxEffectBinary.h"
#include "platform/gfx/GfxEffectText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Exercise(const GfxEffectDesc& desc)
{
    static GfxDeviceNull* device = new GfxDeviceNull(GfxPresentParameters{}, 0);
    GfxEffect* effect = nullptr;
    if (GfxFailed(device->CreateEffect(desc, 0, &effect)) || !effect)
        std::abort();
    for (const GfxEffectParameterDesc& p : desc.parameters) {
        const GfxEffectHandle handle = effect->GetParameterByName(0, p.name.c_str());
        if (!handle)
            std::abort();
        const float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        effect->SetMatrix(handle, values);
        effect->SetInt(effect->GetParameterElement(handle, 0), 3);
    }
    effect->SetTechnique(effect->FindNextValidTechnique(0));
    uint32_t passes = 0;
    if (GfxSucceeded(effect->Begin(&passes, 0))) {
        for (uint32_t i = 0; i < passes; ++i) {
            effect->BeginPass(i);
            effect->CommitChanges();
            effect->EndPass();
        }
        effect->End();
    }
    effect->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GfxEffectDesc desc;
    GfxEffectError error;
    if (!GfxParseEffectText(reinterpret_cast<const char*>(data), size, desc, error)) {
        if (error.line == 0 || error.message.empty())
            std::abort();
        return 0;
    }
    const std::string text = GfxWriteEffectText(desc);
    GfxEffectDesc again;
    if (!GfxParseEffectText(text.data(), text.size(), again, error) || !(again == desc))
        std::abort();
    const std::vector<uint8_t> binary = GfxWriteEffectBinary(desc);
    if (!GfxReadEffectBinary(binary.data(), binary.size(), again, error) || !(again == desc))
        std::abort();
    Exercise(desc);
    return 0;
}
