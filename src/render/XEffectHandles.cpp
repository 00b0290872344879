/*
 * Resolves an effect's shader parameters into handles once, so that drawing code can set values
 * without looking them up by string each time. Two tables pair a lookup string with a handle
 * member, one searched by semantic and one by parameter name, and Bind walks both. It then
 * resolves the members of the light arrays element by element. The effect pointer and load serial
 * kept from the last successful bind decide whether that work can be skipped.
 */
#include "render/XEffectHandles.h"

#include "render/XEffectRecord.h"

#include <cstdio>

namespace {

// One row of a lookup table: the string to search for and the member that receives the result. In
// kNames the string is a parameter name, although the field is still called semantic.
struct Entry {
    const char* semantic;
    // A pointer to member, not an address, so the same constant tables serve every XEffectHandles
    // object.
    GfxEffectHandle XEffectHandles::*handle;
};

using H = XEffectHandles;

// Row order has no effect, since each row is looked up independently. A new parameter needs its
// handle member and a row here; without the row, Bind leaves the member at its reset value.
const Entry kSemantics[] = {
    {"VSTECHNIQUE", &H::vsTechnique}, {"PSTECHNIQUE", &H::psTechnique},
    {"WORLDVIEWPROJECTION", &H::worldViewProjection}, {"WORLD", &H::world}, {"VIEW", &H::view},
    {"WORLDMATRIXARRAY", &H::worldMatrixArray}, {"CAMERAPOSITION", &H::cameraPosition},
    {"TEXTUREDIFFUSE", &H::textureDiffuse}, {"TEXTUREENABLE", &H::textureEnable},
    {"VERTEXCOLORENABLE", &H::vertexColorEnable}, {"AMBIENT", &H::ambient}, {"TOTALAMBIENT", &H::totalAmbient},
    {"MATERIALDIFFUSE", &H::materialDiffuse}, {"MATERIALEMISSIVE", &H::materialEmissive},
    {"MATERIALSPECULAR", &H::materialSpecular}, {"MATERIALPOWER", &H::materialPower},
    {"SPECULARENABLE", &H::specularEnable}, {"OPACITY", &H::opacity}, {"UVANIM_ENABLE", &H::uvAnimEnable},
    {"OFFSETU", &H::offsetU}, {"OFFSETV", &H::offsetV}, {"SCALEU", &H::scaleU}, {"SCALEV", &H::scaleV},
    {"LIGHTCOUNT", &H::lightCount}, {"TEXTURESHADOW", &H::textureShadow},
    {"TEXTURESHADOWSTATIC", &H::textureShadowStatic}, {"STATICSHADOWBLOCKING", &H::staticShadowBlocking},
    {"SHADOWPROJECTION", &H::shadowProjection}, {"SHADOWBIAS", &H::shadowBias}, {"SHADOWBLUR", &H::shadowBlur},
    {"SHADOWMAPSIZE", &H::shadowMapSize}, {"SHADOWFADENEAR", &H::shadowFadeNear},
    {"SHADOWFADERANGE", &H::shadowFadeRange}, {"SHADOWDETAILENABLE", &H::shadowDetailEnable},
    {"TEXTURESHADOWDETAIL", &H::textureShadowDetail}, {"SHADOWPROJECTIONDETAIL", &H::shadowProjectionDetail},
    {"SHADOWDETAILBLUR", &H::shadowDetailBlur}, {"MINFILTER", &H::minFilter}, {"MAGFILTER", &H::magFilter},
    {"MIPFILTER", &H::mipFilter}, {"MIPMAPLODBIAS", &H::mipLodBias}, {"DOF_FOCALDIST", &H::dofFocalDist},
    {"DOF_NEARBLURDIST", &H::dofNearBlurDist}, {"DOF_FARBLURDIST", &H::dofFarBlurDist},
    {"DOF_FARBLURLIMIT", &H::dofFarBlurLimit}, {"DOF_ENABLE", &H::dofEnable}, {"GLOW_ENABLE", &H::glowEnable},
    {"GLOW_BRIGHT", &H::glowBright}, {"GLOW_TEXTURE", &H::glowTexture}, {"GLOW_TEXTURED", &H::glowTextured},
    {"EMISSIVE_BRIGHT", &H::emissiveBright}, {"EMISSIVE_ENABLE", &H::emissiveEnable},
    {"EMISSIVE_GLOW", &H::emissiveGlow}, {"FOG_ENABLE", &H::fogEnable}, {"FOG_COLOR", &H::fogColor},
    {"FOG_NEAR", &H::fogNear}, {"FOG_FAR", &H::fogFar}, {"LIGHTMAP_TEXTURE", &H::lightmapTexture},
    {"LIGHTMAP_ENABLE", &H::lightmapEnable}, {"TEXTUREDETAIL", &H::textureDetail},
    {"DETAILTEXTURESCALE", &H::detailTextureScale}, {"DETAILTEXTUREENABLE", &H::detailTextureEnable},
    {"ENVMAP_TEXTURE", &H::envMapTexture}, {"ENVMAP_K", &H::envMapK}, {"ENVMAP_ENABLE", &H::envMapEnable},
    {"ENVMAP_USEREFRACTIONINDEX", &H::envMapUseRefractionIndex}, {"ENVMAP_RZERO", &H::envMapRZero},
    {"TEXTUREBACKBUFFER", &H::textureBackBuffer}, {"TEXTURENORMAL", &H::textureNormal},
    {"TEXTURESPECULAR", &H::textureSpecular}, {"TEXTUREDISPLACEMENT", &H::textureDisplacement},
    {"TEXTURELIGHTING", &H::textureLighting}, {"TEXTUREDEPTH", &H::textureDepth},
    {"REFRACTIONINDEX", &H::refractionIndex}, {"REFRACTION_K", &H::refractionK},
    {"PASSES_TOTAL", &H::passesTotal}, {"NORMALFOG_NEAR", &H::normalFogNear},
    {"NORMALFOG_RANGE", &H::normalFogRange}, {"ENVMAP_MASK", &H::envMapMask}, {"DECAL", &H::decal},
    {"OFFSETUA", &H::offsetUA}, {"OFFSETVA", &H::offsetVA}, {"SCALEUA", &H::scaleUA}, {"SCALEVA", &H::scaleVA},
    {"OFFSETUB", &H::offsetUB}, {"OFFSETVB", &H::offsetVB}, {"SCALEUB", &H::scaleUB}, {"SCALEVB", &H::scaleVB},
    {"TEXTUREMULTIMASK", &H::textureMultiMask}, {"MULTIMAP", &H::multiMap}, {"MULTIFIRST", &H::multiFirst},
    {"MULTITEXTURESCALE", &H::multiTextureScale}, {"OFFSETUV", &H::offsetUV}, {"USEDIFFUSE", &H::useDiffuse},
    {"FUR_LAYERS", &H::furLayers}, {"FUR_SPACING", &H::furSpacing}, {"FUR_LAYERNOW", &H::furLayerNow},
    {"FUR_MOTION", &H::furMotion}, {"FUR_SHELF", &H::furShelf}, {"FUR_RADIUS", &H::furRadius},
    {"FUR_U_COUNT", &H::furUCount}, {"FUR_V_COUNT", &H::furVCount}, {"FUR_LENVAR", &H::furLenVar},
    {"FUR_DARKRAMP", &H::furDarkRamp}, {"FUR_SAMPLERADIUS", &H::furSampleRadius},
};

// These are found by parameter name instead of semantic, so the strings must match the shader's
// variable names exactly.
const Entry kNames[] = {
    {"iLightDirIni", &H::lightDirIni}, {"iLightDirNum", &H::lightDirNum},
    {"iLightPointIni", &H::lightPointIni}, {"iLightPointNum", &H::lightPointNum},
    {"iLightSpotIni", &H::lightSpotIni}, {"iLightSpotNum", &H::lightSpotNum},
};

// The position here is the second index of lights[i][m]: vPos is 0 and vDiffuse is 3. Reordering
// the strings changes which handle each index yields.
const char* const kLightMembers[H::kLightMemberCount] = {"vPos", "vDir", "vAmbient", "vDiffuse", "vSpecular",
                                                         "vAttenuation", "vSpot"};
// Indexed separately from kLightMembers: vDiffuse is 0 here but 3 there, so an index for one array
// must not be used on the other.
const char* const kPixelLightMembers[H::kPixelLightMemberCount] = {"vDiffuse", "vSpecular"};

// Builds the name of one array element and looks it up at the top level; "lightsPS" with index 2
// gives "lightsPS[2]".
GfxEffectHandle Element(GfxEffect* effect, const char* array, int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s[%i]", array, index);
    return effect->GetParameterByName(0, name);
}

} // namespace

// Returns true when the handles match the record's loaded effect, whether just resolved or kept
// from before. On false the members still hold what an earlier bind stored, so check the result
// before using them.
bool XEffectHandles::Bind(const XEffectRecord& record)
{
    GfxEffect* loaded = record.GetEffect();
    if (!loaded)
        return false;
    // The pointer alone is not enough, because a reloaded effect may be allocated at the address
    // of the released one. A differing serial forces a new bind even then.
    if (loaded == effect && record.GetLoadSerial() == serial)
        return true;
    *this = XEffectHandles{};
    // Set after the reset above, which also clears the effect and serial that the early return
    // compares.
    effect = loaded;
    serial = record.GetLoadSerial();
    // For the row "OPACITY", this stores the result of the semantic search in this->opacity.
    for (const Entry& entry : kSemantics)
        this->*entry.handle = loaded->GetParameterBySemantic(0, entry.semantic);
    for (const Entry& entry : kNames)
        this->*entry.handle = loaded->GetParameterByName(0, entry.semantic);
    for (int i = 0; i < kEffectLightElements; ++i) {
        // Members are looked up relative to their element's handle. If the element is not found,
        // its row keeps the reset values and the loop goes on.
        if (const GfxEffectHandle element = Element(loaded, "lights", i))
            for (int m = 0; m < kLightMemberCount; ++m)
                lights[i][m] = loaded->GetParameterByName(element, kLightMembers[m]);
        // Tested separately from "lights", so an effect that declares only one of the two arrays
        // still gets that one bound.
        if (const GfxEffectHandle element = Element(loaded, "lightsPS", i))
            for (int m = 0; m < kPixelLightMemberCount; ++m)
                lightsPS[i][m] = loaded->GetParameterByName(element, kPixelLightMembers[m]);
    }
    return true;
}
