// Light selection for lit effects: the lights that reach a bounding sphere, heaviest first, in
// a fixed-size array sorted by insertion.

#include "render/XEffect.h"
#include "render/XRenderItem.h"
#include "render/XRenderLight.h"
#include "render/XRenderScene.h"

#include <algorithm>
#include <cmath>

namespace {

// Fills the caller's list through a reference, with weights held in parallel slots. Both arrays
// must have the same size before the first Weigh. A weight of 0 marks an empty slot.
struct Selection {
    TArray<const XRenderLight*>& lights;
    TArray<float> weights;
    const XRenderLight* mainLight;
    Vec3 centre;
    float radius;

    void Weigh(const XRenderLight* light)
    {
        if (!light || !light->IsLightEnabled())
            return;
        const XRenderLightDesc& desc = light->GetLightDesc();
        float weight;
        float d = 0.0f;
        float distance = 0.0f;
        const Vec3 position = light->GetLightPosition();
        // The main light's 2 beats any other weight, which is at most 1, and it skips the range
        // and cone tests.
        if (light == mainLight) {
            weight = 2.0f;
        } else if (desc.type == XLIGHT_DIRECTIONAL) {
            weight = 1.0f;
        } else {
            distance = (centre - position).Length();
            // Distance is measured to the sphere's surface. With centre 30 away, radius 10 and
            // range 40, d is 20 and the weight 0.5; a light inside the sphere gets 1, like a
            // directional one.
            d = std::max(distance - radius, 0.0f);
            // A light without range reaches nothing (and would weigh 0 / 0).
            if (d > desc.range || desc.range <= 0.0f)
                return;
            weight = 1.0f - d / desc.range;
        }
        int at = -1;
        // The strict comparison leaves equal weights in order of arrival, and a light exactly at
        // its range weighs 0 and finds no slot.
        for (int i = 0; i < weights.GetCount(); ++i)
            if (weights[i] < weight) {
                at = i;
                break;
            }
        if (at < 0)
            return;
        // A spot is dropped when the angle from its axis to the centre, less the angle the sphere
        // spans, exceeds half of phi. With 50 degrees off axis, 15 spanned and phi 60, 35 > 30
        // rejects it. Since d > 0, the light lies outside the sphere.
        if (desc.type == XLIGHT_SPOT && light != mainLight && d > 0.0f) {
            const Vec3 toCentre = (centre - position) * (1.0f / (distance + kNormalizeBias));
            const Vec3 direction = desc.direction.Normalized();
            const float c = std::min(direction.x * toCentre.x + direction.y * toCentre.y + direction.z * toCentre.z, 1.0f);
            const float s = std::min(radius / distance, 1.0f);
            if (desc.phi * 0.5f < std::acos(std::max(c, -1.0f)) - std::asin(s))
                return;
        }
        const int last = weights.GetCount() - 1;
        // Shifting from the end saves each entry before it is overwritten; the lightest one falls
        // out.
        for (int i = last; i > at; --i) {
            weights[i] = weights[i - 1];
            lights[i] = lights[i - 1];
        }
        weights[at] = weight;
        lights[at] = light;
    }
};

} // namespace

// A maxCount of -1 makes room for all candidates. The early returns leave the list empty and
// ambient untouched.
void XEffect::CollectLights(const XRenderItem& item, XColorFloat& ambient, TArray<const XRenderLight*>& lights,
                            int maxCount, const Vec3& centre, float radius)
{
    lights.RemoveAll();
    const XRenderScene* scene = g_pRenderScene;
    if (!scene)
        return;
    const XRenderLightEnv* environment = scene->GetLightEnvironment(item.owner);
    const TArray<const XRenderLight*>& first = scene->GetGlobalLights(0);
    const TArray<const XRenderLight*>& second = scene->GetGlobalLights(1);
    if (maxCount == -1)
        maxCount = (environment ? environment->GetLightCount() : 0) + first.GetCount() + second.GetCount();
    if (maxCount <= 0)
        return;

    Selection selection{lights, {}, scene->GetMainLight(), centre, radius};
    selection.weights.SetSize(maxCount);
    for (float& weight : selection.weights)
        weight = 0.0f;
    lights.Reserve(maxCount + 1);
    lights.SetSize(maxCount);
    for (const XRenderLight*& light : lights)
        light = nullptr;

    // Gathering order settles ties: the environment's lights come before global list 1, and that
    // before list 0.
    if (environment)
        for (int i = 0; i < environment->GetLightCount(); ++i)
            selection.Weigh(environment->GetLight(i));
    for (const XRenderLight* light : second)
        selection.Weigh(light);
    for (const XRenderLight* light : first)
        selection.Weigh(light);

    if (environment) {
        const XColorFloat colour = environment->GetAmbientColour(scene->IsQuadScreen());
        const float k = environment->GetAmbientIntensity();
        ambient = XColorFloat(colour.r * k, colour.g * k, colour.b * k, colour.a * k);
    }
    // Empty slots are trimmed so that callers can take the count as the number of lights.
    int kept = 0;
    for (int i = 0; i < lights.GetCount(); ++i)
        if (lights[i])
            lights[kept++] = lights[i];
    lights.SetSize(kept);
}
