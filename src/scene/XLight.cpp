/*
 * Keeps a Direct3D-style light description in step with an object's traits, placement, fade and
 * flicker. The trait colour m_diffuse is the fixed source; a fade scales it into m_currentColour,
 * flicker subtracts from that, and SetDeviceDiffuse applies the intensity and writes the result
 * into m_settings. Because each stage starts from the one before and not from the device value,
 * frames do not compound. m_settings is therefore both an edited trait and the live output that
 * the renderer reads through GetLightDesc.
 */
#include "scene/XLight.h"

#include "core/XEngineClocks.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TStructTraitAttributes.h"
#include "objects/TTraitTable.h"

#include <cmath>

XLight::XLight()
{
    // The defaults must be in place first, because ApplySettings reads the diffuse and intensity
    // traits and UpdateDeviceLight reads the placement.
    SetTraitDefaults();
    ApplySettings();
    UpdateDeviceLight();
}

const XTraitAttributeLink& XLight::ClassTraits()
{
    using C = XLight;
    // One table serves all lights: it is built on the first call and refers to fields by member
    // pointer, so it needs no instance. The base class's traits are chained in first.
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        TStructTraitAttributes{"Settings", &C::m_settings},
        TColorTraitAttributes{"Settings.Diffuse", &C::m_diffuse, XColorFloat(1.0f, 1.0f, 1.0f, 1.0f)},
        TDefaultTraitAttributes{"Settings.Intensity", &C::m_intensity, 1.0f},
        TDefaultTraitAttributes{"Flicker.Amplitude", &C::m_flickerAmplitude, 0.0f},
        TDefaultTraitAttributes{"Flicker.Speed", &C::m_flickerSpeed, 4.0f},
        TDefaultTraitAttributes{"Flicker.Speed.Randomize", &C::m_flickerSpeedRandomize, 0.3f},
        XboolTraitAttribute{"Falloff Curve.Linear", &C::m_linearFalloff, false},
        XboolTraitAttribute{"Shadow.Shadow Caster", &C::m_shadowCaster, false},
        TDefaultTraitAttributes{"Shadow.Shadow Near Clip", &C::m_shadowNearClip, 0.1f},
        TDefaultTraitAttributes{"Shadow.Shadow Far Clip", &C::m_shadowFarClip, 100.0f},
        TDefaultTraitAttributes{"Shadow.Directional Shadow Area", &C::m_directionalShadowArea, 100.0f},
        TDefaultTraitAttributes{"Shadow.Shadow Bias", &C::m_shadowBias, 0.0001f},
        TDefaultTraitAttributes{"Shadow.Shadow Slope Bias", &C::m_shadowSlopeBias, 2.0f},
        TDefaultTraitAttributes{"Shadow.Shadow Blur", &C::m_shadowBlur, 1.0f},
        XboolTraitAttribute{"Shadow.Shadow Detail Enable", &C::m_shadowDetailEnable, true},
        TDefaultTraitAttributes{"Shadow.Shadow Detail Zoom", &C::m_shadowDetailZoom, 0.2f},
        TDefaultTraitAttributes{"Shadow.Shadow Detail Blur", &C::m_shadowDetailBlur, 1.0f},
        XVec3TraitAttribute{"Shadow.Shadow Detail Target Offset", &C::m_shadowDetailTargetOffset, Vec3(0.0f, 0.0f, 0.0f),
                            Vec3(-15.0f, -15.0f, -15.0f), Vec3(15.0f, 15.0f, 15.0f)},
        TDefaultTraitAttributes{"Shadow.Fade Clip Near", &C::m_fadeClipNear, 10.0f},
        TDefaultTraitAttributes{"Shadow.Fade Clip Far", &C::m_fadeClipFar, 100.0f},
    };
    return traits.Link();
}

namespace {

constexpr float kTwoPi = 6.2831853f;

float NonNegative(float value) { return value > 0.0f ? value : 0.0f; }

const XEngineClocks& Clocks()
{
    // A default-constructed set of clocks stands in while the engine has none, so callers can read
    // times without a null test.
    static const XEngineClocks kIdle;
    return g_pEngineClocks ? *g_pEngineClocks : kIdle;
}

}  // namespace

void XLight::OnTraitChanged(void* member)
{
    XPlacedObject::OnTraitChanged(member);
    D3DLIGHT8EX& light = m_settings.Get();
    // A null member is handled like a placement change: it refreshes position and direction but
    // leaves colours and attenuation as they are.
    if (!member || member == &m_placement.Get()) {
        UpdateDeviceLight();
    } else if (member == &m_diffuse.Get() || member == &m_intensity.Get()) {
        ApplySettings();
    } else if (member == &light.range) {
        // A range of 0 (or less) would divide by 0: such a light reaches nothing anyway.
        light.attenuation0 = 1.0f;
        // Direct3D divides brightness by a0 + a1*d + a2*d*d. With a range of 20, a2 is 0.005, so
        // at distance 20 the divisor is 1 + 0.005*400 = 3 and a third of the light is left.
        light.attenuation1 = 0.0f;
        light.attenuation2 = light.range > 0.0f ? 0.1f / light.range : 0.0f;
        UpdateDeviceLight();
    }
}

void XLight::CopyLinksFrom(const XSceneObject& source)
{
    XPlacedObject::CopyLinksFrom(source);
    // Only another light brings new colour traits; after a copy from any other kind of object the
    // device colours still hold.
    if (XCast<XLight>(const_cast<XSceneObject*>(&source)))
        ApplySettings();
}

void XLight::Setup(const XPlacement& placement, int lightType)
{
    ResetToPlacement(placement);
    // The type is set after the reset, which would otherwise put it back to its default.
    m_settings.Get().type = static_cast<_D3DLIGHTTYPE>(lightType);
    OnTraitChanged(nullptr);
}

// A new fade replaces a running one. It does not continue from the current brightness: a fade-in
// climbs from 0 and a fade-out falls from the full trait colour. Colours change only at the next
// Update.
void XLight::StartFade(float duration, bool fadeIn, bool removeWhenDone, bool instantOff)
{
    m_fade.removeWhenDone = removeWhenDone;
    m_fade.instantOff = instantOff;
    m_fade.active = true;
    m_fade.duration = fadeIn ? duration : -duration;
    if (fadeIn)
        SetVisible(true);
    m_fade.start = Clocks().m_fGameTime;
}

void XLight::SetImpactSettings(const D3DLIGHT8EX& settings, float flicker, float flickerSpeed, float intensity,
                               bool shadowCaster)
{
    m_settings = settings;
    m_flickerAmplitude = flicker;
    m_flickerSpeed = flickerSpeed;
    m_intensity = intensity;
    m_shadowCaster = shadowCaster;
}

void XLight::ApplySettings()
{
    m_currentColour = m_diffuse.Get();
    SetDeviceDiffuse(m_currentColour);
    // SetDeviceDiffuse writes red, green and blue only, so alpha is carried over here.
    m_settings.Get().diffuse.a = m_currentColour.a;
    m_settings.Get().ambient = XColorFloat(0.0f, 0.0f, 0.0f, 1.0f);
    // The base copy stays untouched during a fade, since UpdateFade overwrites the description's
    // specular with scaled values each frame.
    m_baseSpecular = m_currentSpecular = m_settings.Get().specular;
}

// Scales by the intensity trait and cuts negative results to 0, which flicker can produce by
// subtracting. There is no upper limit: 0.8 at intensity 2 gives 1.6. The alpha of the given
// colour is ignored.
void XLight::SetDeviceDiffuse(const XColorFloat& colour)
{
    XColorFloat& diffuse = m_settings.Get().diffuse;
    const float intensity = m_intensity;
    diffuse.r = NonNegative(colour.r * intensity);
    diffuse.g = NonNegative(colour.g * intensity);
    diffuse.b = NonNegative(colour.b * intensity);
}

void XLight::UpdateDeviceLight()
{
    D3DLIGHT8EX& light = m_settings.Get();
    const Mat4& world = m_placement.Get().matrix;
    light.position = world.GetTranslation();
    // Row 2 of the matrix is the object's local Z axis; an unrotated light therefore shines along
    // (0, 0, -1).
    const Vec3 z = world.GetRow(2);
    light.direction = Vec3(-z.x, -z.y, -z.z);
}

// Sets endsFrame when the rest of the light's update must be skipped, which happens on the dark
// first frame and when a fade-out finishes.
void XLight::UpdateFade(bool& endsFrame)
{
    endsFrame = false;
    D3DLIGHT8EX& light = m_settings.Get();
    if (m_fade.instantOff) {
        light.diffuse.r = light.diffuse.g = light.diffuse.b = 0.0f;
        light.specular = XColorFloat(0.0f, 0.0f, 0.0f, 1.0f);
        m_fade.instantOff = false;
        // Flicker would rewrite the diffuse from m_currentColour and undo the darkness, so the
        // frame stops here. The fade stays active and its clock keeps running from the original
        // start.
        endsFrame = true;
        return;
    }
    const float elapsed = Clocks().m_fGameTime - m_fade.start;
    float f = 0.0f;
    if (m_fade.duration < 0.0f) {
        // The stored duration is negative here. For -2 and 0.5 seconds elapsed, f is 1 - 0.5/2 =
        // 0.75.
        f = NonNegative(1.0f - elapsed / -m_fade.duration);
    } else {
        // A fade-in of 2 seconds gives 0.25 after 0.5 seconds; one of zero length goes straight to
        // 1 and avoids the division.
        f = m_fade.duration > 0.0f ? NonNegative(elapsed / m_fade.duration) : 1.0f;
        if (f >= 1.0f) {
            f = 1.0f;
            // The fade ends, but the full colour is still written below and flicker still runs
            // this frame.
            m_fade.active = false;
        }
    }
    // Scaling starts from the trait and the base specular; scaling the current values instead
    // would darken them further each frame.
    const XColorFloat& diffuse = m_diffuse.Get();
    m_currentColour.r = diffuse.r * f;
    m_currentColour.g = diffuse.g * f;
    m_currentColour.b = diffuse.b * f;
    SetDeviceDiffuse(m_currentColour);
    m_currentSpecular.r = m_baseSpecular.r * f;
    m_currentSpecular.g = m_baseSpecular.g * f;
    m_currentSpecular.b = m_baseSpecular.b * f;
    light.specular = m_currentSpecular;
    if (m_fade.duration < 0.0f && f <= 0.0f) {
        m_fade.active = false;
        if (m_fade.removeWhenDone)
            MarkForDelete();
        else
            SetVisible(false);
        endsFrame = true;
    }
}

void XLight::UpdateFlicker()
{
    const float amplitude = m_flickerAmplitude;
    if (amplitude <= 0.0f)
        return;
    // The phase is in radians, so the speed counts full cycles per unit of the frame step.
    m_flickerPhase += Clocks().m_fFrameStep * kTwoPi * m_flickerSpeed * m_flickerFactor;
    if (m_flickerPhase >= kTwoPi) {
        m_flickerPhase -= kTwoPi;
        const float r = m_flickerSpeedRandomize;
        // A new speed factor is drawn only when the phase wraps, so the pace stays even within a
        // cycle. With r at 0.3 and a draw from 0 to 1, it lies between 0.7 and 1.3.
        m_flickerFactor = (1.0f - r) + 2.0f * r * FastRandom::Random01();
    }
    // The sine is shifted to 0..2, so flicker only darkens. With amplitude 0.1, a channel of 1
    // swings between 1 and 0.8 before intensity.
    const float s = (std::sin(m_flickerPhase) + 1.0f) * amplitude;
    SetDeviceDiffuse(XColorFloat(m_currentColour.r - s, m_currentColour.g - s, m_currentColour.b - s,
                                 m_currentColour.a));
}

void XLight::Update()
{
    XPlacedObject::Update();
    if (m_fade.active) {
        bool endsFrame = false;
        UpdateFade(endsFrame);
        if (endsFrame)
            return;
    }
    // Flicker comes after the fade because it subtracts from the colour the fade has just set.
    UpdateFlicker();
    UpdateDeviceLight();
}

// Adds the values that fades and flicker move over time, so a difference in either can show in the
// frame's hash.
void XLight::AddFrameState(XFrameHasher& hasher) const
{
    XPlacedObject::AddFrameState(hasher);
    const D3DLIGHT8EX& light = m_settings.Get();
    hasher.AddFloat(light.diffuse.r);
    hasher.AddFloat(light.diffuse.g);
    hasher.AddFloat(light.diffuse.b);
    hasher.AddFloat(m_flickerPhase);
    hasher.AddBool(m_fade.active);
}

bool XLight::IsLightEnabled() const
{
    return IsVisible() && !IsDeletePending();
}

namespace {

XColorFloat ClampedColour(const XColorFloat& c)
{
    return XColorFloat(NonNegative(c.r), NonNegative(c.g), NonNegative(c.b), NonNegative(c.a));
}

}  // namespace

const XRenderLightDesc& XLight::GetLightDesc() const
{
    const D3DLIGHT8EX& light = m_settings.Get();
    // The reference points to one mutable member that each call refills, so a caller that needs
    // the values later must copy them.
    XRenderLightDesc& desc = m_renderDesc;
    desc.type = static_cast<int32_t>(light.type);
    // Specular and ambient come from the description without passing through SetDeviceDiffuse, so
    // all colours are clamped here.
    desc.diffuse = ClampedColour(light.diffuse);
    desc.specular = ClampedColour(light.specular);
    desc.ambient = ClampedColour(light.ambient);
    desc.position = light.position;
    desc.direction = light.direction;
    desc.range = light.range;
    desc.falloff = light.falloff;
    desc.attenuation0 = light.attenuation0;
    desc.attenuation1 = light.attenuation1;
    desc.attenuation2 = light.attenuation2;
    desc.theta = light.theta;
    desc.phi = light.phi;
    return desc;
}

XRenderShadowSettings XLight::GetShadowSettings() const
{
    XRenderShadowSettings settings;
    settings.bias = m_shadowBias;
    settings.blur = m_shadowBlur;
    settings.detailEnable = m_shadowDetailEnable;
    settings.detailBlur = m_shadowDetailBlur;
    settings.fadeClipNear = m_fadeClipNear;
    settings.fadeClipFar = m_fadeClipFar;
    return settings;
}
