#pragma once
// The steps the lit effect kinds share while they draw a part: which items count as
// translucent, the transforms of an item, fog, texture animation, depth of field, sampler
// filters, light elements, shadow parameters and the surface render states. Each step writes
// through the kind's handles (XEffectHandles.h) and reads the frame through g_pEffectView
// (XEffectView.h), or the frame's defaults without one. Game thread only.

#include "core/TArray.h"
#include "core/XColor.h"
#include "core/XMatrix.h"
#include "platform/gfx/GfxEffect.h"

class XAnimationUV;
class XEffectView;
class XSceneObject;
class XRenderableMesh;
class XRenderLight;
class XTextureBase;
struct XEffectHandles;
struct XRenderItem;

namespace XEffectSteps {

// g_pEffectView, or a view of identity matrices, no fog, no shadows and no depth of field.
XEffectView& View();

// The item fades, the mesh reports itself translucent, or the diffuse texture has alpha.
bool IsTranslucent(const XRenderItem& item, const XRenderableMesh& mesh, bool alphaTexture);
// The HUD's orthographic projection for HUD items, its perspective one for HUD objects,
// otherwise the camera's view-projection.
Mat4 ProjectionOf(const XRenderItem& item);
// Skinned: the projection alone and the part's bone matrices; otherwise world x projection
// and the world matrix.
void SetTransforms(const XEffectHandles& h, const XRenderItem& item, XRenderableMesh& mesh, int part);
// The bone matrices of a skinned part, nothing otherwise.
void SetBones(const XEffectHandles& h, XRenderableMesh& mesh, int part);
// "FOG_ENABLE" and the range (times 'fogScale') from the area's fog; the colour too when
// asked. Answers whether there is fog.
bool SetFog(const XEffectHandles& h, float fogScale, bool colour);
// Fog draws its own pass unless the item's mesh object is a HUD mesh.
bool WantsFogPass(bool fog, const XRenderItem& item);
// The normal fog's start and length for the item (the block's own distances with 'useLocal',
// else the camera's); true when the item lies beyond it.
bool GetNormalFog(const XRenderItem& item, bool useLocal, float localNear, float localRange, float& nearDistance,
                  float& range);
// Type 0 switches the animation off; otherwise scales and offsets (the tile corner for tiled
// animation), after advancing the record by the frame step when 'update' and it moves.
void SetUVAnimation(const XEffectHandles& h, XAnimationUV* animation, bool update);
// The camera's depth of field when it has one and 'allowed'; "VIEW" is set with it, or
// always when 'alwaysView'.
void SetDepthOfField(const XEffectHandles& h, bool allowed, bool alwaysView);
void SetFilters(const XEffectHandles& h, int minFilter, int magFilter, int mipFilter, float lodBias);
// The texture (unbound when null) and, when 'enable' is a handle, whether there is one.
void SetTextureParameter(GfxEffect* effect, GfxEffectHandle texture, GfxEffectHandle enable, XTextureBase* source);
void SetColour3(GfxEffect* effect, GfxEffectHandle handle, const XColorFloat& colour);
void SetColour4(GfxEffect* effect, GfxEffectHandle handle, const XColorFloat& colour);
// Element 'element' of "lights[%i]" from a light (specular too when the file has it); a null
// light clears its colours to (0, 0, 0, 1) in both light arrays.
// 'directionalDistance' places a directional light's "vPos" along its direction.
void SetLight(const XEffectHandles& h, int element, const XRenderLight* light, float directionalDistance = -10000.0f);
// Light passes for 'lights' lights when the first pass carries 'first' and every later one
// 'later': 1 up to 'first', then one more for each 'later' begun.
int PassCount(int lights, int first, int later);
// LIGHTCOUNT and the light slots of pass 'pass' (the first carries 'first' lights, later ones
// 'later'); the slots past the count up to the pass's capacity are darkened. The fog pass
// ('fogPass') carries none and writes no slot.
void SetPassLights(const XEffectHandles& h, const TArray<const XRenderLight*>& lights, int pass, int first, int later,
                   bool fogPass, float directionalDistance);
// Whether a part of 'owner' lit first by 'heaviest' is drawn shadowed: the shadow maps are
// enabled, the owner receives shadows and the light casts them.
bool UsesShadows(const XSceneObject* owner, const XRenderLight* heaviest);
// The shadow maps and the settings of the heaviest light.
void SetShadows(const XEffectHandles& h, const XRenderLight& heaviest);
// Whether textures stay bound after a draw: the next draw shares the block and the graphics
// object does not ask for unbinding.
bool KeepsTexturesBound(const void* block);
// Whether the previous draw used the same block (its textures and filters are still set).
bool FollowsSameBlock(const void* block);
// State block 14 with alpha test (else 0), depth test on, depth writes for opaque parts,
// vertex colours, culling and wrapped samplers 0 to 2. Blending is the caller's.
void SetSurfaceStates(const XEffectHandles& h, bool alphaTest, bool opaque, bool twoSided,
                      const XRenderableMesh& mesh);
// Alpha reference 'alphaRef' with greater-or-equal, for an alpha-tested part.
void SetAlphaTest(int alphaRef);
// Alpha blending on with the two factors (for lighting passes that add up).
void SetBlendFactors(uint32_t source, uint32_t destination);
// Begins 'pass', commits, binds and draws the geometry, ends the pass.
void DrawPass(GfxEffect* effect, int pass, XRenderableMesh& mesh);

} // namespace XEffectSteps
