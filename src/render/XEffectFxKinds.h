#pragma once
// Two effect kinds that belong wholly to the special-effects layer: refraction maps
// ("Effect Type" 4, "RefractionMap") and water (7, "Water"); the particle system's is in fx/. Here they are what the framework needs: the class of each kind, its parameter
// block (whose traits that layer declares) with copy on write, and its effect record.
// Game thread only.

#include "render/TEffect.h"
#include "render/XEffectRecord.h"

class XTextureBase;

// The block of a kind whose traits its own layer declares: a texture slot and the flag.
template <int TypeIdOfKind>
class TEffectFxShared : public XEffectShared {
public:
    TEffectFxShared() { SetTraitDefaults(); }
    TEffectFxShared(const TEffectFxShared&) = delete;
    TEffectFxShared& operator=(const TEffectFxShared& other)
    {
        CopyBlock(other);
        texture = other.texture;
        return *this;
    }

    XTextureBase* texture = nullptr;
};

using XEffect_RefractionMap_Shared = TEffectFxShared<TypeId::XEffect_RefractionMap>;
using XEffect_Water_Shared = TEffectFxShared<TypeId::XEffect_Water>;

class XEffect_RefractionMap : public TEffect<XEffect_RefractionMap, XEffect_RefractionMap_Shared> {
    QDV_DECLARE_TYPE(XEffect_RefractionMap, TypeId::XEffect_RefractionMap)

public:
    static XEffectRecord& Record();
    static void LoadEffect() { Record().Load(); }
    static void ReleaseEffect() { Record().Release(); }
};

class XEffect_Water : public TEffect<XEffect_Water, XEffect_Water_Shared> {
    QDV_DECLARE_TYPE(XEffect_Water, TypeId::XEffect_Water)

public:
    static XEffectRecord& Record();
    static void LoadEffect() { Record().Load(); }
    static void ReleaseEffect() { Record().Release(); }
};
