#include "render/XEffectFxKinds.h"

XEffectRecord& XEffect_RefractionMap::Record()
{
    static XEffectRecord record("RefractionMap", {}, {nullptr, 0});
    return record;
}

XEffectRecord& XEffect_Water::Record()
{
    static XEffectRecord record("Water", {}, {nullptr, 0});
    return record;
}
