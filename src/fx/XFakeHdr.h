#pragma once
// XFakeHdr, the bloom of the bright parts of the whole picture: a bright pass over the scene
// copy at a quarter of the screen, one blur and the combine. Effect file "FakeHdr".
// Game thread only.

#include "fx/PostProcessEffect.h"

class XFakeHdr final : public BaseGlow {
public:
    void LoadEffect() override;
    // "Luminance" (hot level / 10, 0, 0, 0) for the bright pass; nothing while not ready.
    void Process(float bloomScale, float bloomRange, float hotLevel, float blendRatio);

private:
    GfxEffectHandle m_luminance = 0;
};
