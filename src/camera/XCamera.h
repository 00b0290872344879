#pragma once
// XCamera, the placed object the player sees the world through: an eye, a look-at point and an
// up direction (the "View" block), a horizontal field of view turned into a right-handed
// perspective projection with the graphics device's aspect ratio, the six frustum planes that
// culling tests against, and five screen effects (fade, wide-cinema letterbox, roll, zoom,
// shake; XCameraEffects.cpp). Abstract: the camera kinds say where the eye wants to be
// (GetDesiredEyePosition) and how the camera moves each frame (UpdateCamera).
//
// Exactly one camera is current (XCameraMgr). Each frame with a loaded area the engine runs
// the current camera's UpdateFrame before the world update, and every frame its SetupView
// before the world is drawn: that builds the view, hands view and projection to the device
// and rebuilds the planes. A degenerate or non-finite view leaves last frame's matrices and
// planes in place. The projection is rebuilt only when the field of view or the clip
// distances change. Effects run on the game clock (g_pEngineClocks). Game thread only.

#include "camera/XCameraShake.h"
#include "core/TArray.h"
#include "core/XFieldOfView.h"
#include "core/XMatrix.h"
#include "core/XShapes.h"
#include "core/XTimer.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitStruct.h"
#include "objects/XTraitVector.h"
#include "scene/XPlacedObject.h"

#include <cstdint>

// The fade alpha of a fraction: 255 at or above 1, 0 at or below 0, else rounded.
uint8_t AlphaToByte(float fraction);

// Near and far clip distances the engine starts every camera with.
constexpr float kDefaultNearClip = 0.05f;
constexpr float kDefaultFarClip = 3000.0f;
// Height of each letterbox bar, as a fraction of the screen height, while cinema mode is on.
constexpr float kLetterboxFraction = 0.18f;

enum XCameraEffectState : int32_t {
    // fade
    FADE_OUT = 0,
    FADE_IN = 1,
    FADE_HELD = 2,
    // cinema
    CINEMA_ENTERING = 0,
    CINEMA_LEAVING = 1,
    CINEMA_ON = 2,
    // zoom
    ZOOM_TO_TARGET = 0,
    ZOOM_RETURNING = 1,
    ZOOM_HOLDING = 2,
    // every effect
    EFFECT_IDLE = 3,
};

enum XFrustumPlane : int { FRUSTUM_NEAR, FRUSTUM_LEFT, FRUSTUM_RIGHT, FRUSTUM_TOP, FRUSTUM_BOTTOM, FRUSTUM_FAR };

class XCamera : public XPlacedObject {
    QDV_DECLARE_TYPE(XCamera, TypeId::XCamera)

public:
    static constexpr int kPlaneCount = 6;

    XCamera();
    // The camera manager forgets the camera.
    ~XCamera() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void OnTraitChanged(void* member) override;
    void AddFrameState(XFrameHasher& hasher) const override;

    // inherited operations
    // Starts the camera's script, then the placed object's activation.
    void Activate() override;
    // The placed object's reset, then the engine's default camera data and every effect idle.
    void Reset(bool keepVisibility = false) override;
    void SetPosition(const Vec3& position, bool flag) override;
    void SetTransform(const Mat4& transform, bool flag) override;
    // A camera is not moved by the object pass: only its events run.
    void Update() override {}
    void PostUpdate() override {}

    // the camera kinds
    virtual void ResetView() {}
    virtual void RefreshTargetView() {}
    virtual Vec3 GetEyePosition() const { return m_view.Get().center; }
    virtual Vec3 GetDesiredEyePosition() const = 0;
    virtual void GetLookAtPoint(Vec3& out) const { out = m_lookAtPoint; }
    virtual bool IsGlobalCamera() const { return false; }
    // Builds this frame's view (see the header comment).
    virtual void SetupView();
    virtual void ApplyHeading() {}
    // May alter the view for this frame's matrices only.
    virtual void ApplySmoothing() {}
    virtual void UpdateCamera() = 0;
    virtual void Translate(const Vec3& delta);

    // the frame
    // Removes last frame's shake, runs UpdateCamera.
    void UpdateFrame();

    // the view block
    const CAMERA_VIEW& GetView() const { return m_view.Get(); }
    void SetView(const CAMERA_VIEW& view) { m_view = view; }
    void SetEyeAndLookAt(const Vec3& eye, const Vec3& at);
    // Front, Right and Up from Center, At and the roll. A Front along Z keeps the last Right
    // (flattened; world X when there is none).
    void BuildBasis();
    void PlaceEye();
    void UpdateLookAt();
    void CopyViewFrom(const XCamera& other);
    // atan2(Front.y, Front.x) in [0, 2 pi).
    float GetHeading() const;
    bool IsCurrent() const;
    // Moves 'at' toward 'target' at the damped look-at speed for one frame step.
    void DampLookAt(Vec3& at, const Vec3& target, bool& moving);
    void SetLookAtPoint(const Vec3& point) { m_lookAtPoint = point; }
    XObjectHandle GetLookAtObject() const { return m_lookAtObject; }
    void SetLookAtObject(XObjectHandle object) { m_lookAtObject = object; }

    // projection and field of view
    void SetFieldOfView(float angle, bool force);
    void ResetFieldOfView();
    void ApplyCinemaFieldOfView();
    void ApplyFieldOfView();
    float GetFieldOfView() const { return m_currentFov; }
    float GetDefaultFieldOfView() const { return m_defaultFov; }
    const XFieldOfView& GetFieldOfViewAngles() const { return m_fov; }
    float GetNearClip() const { return m_settings.Get().nearClip; }
    float GetFarClip() const { return m_settings.Get().farClip; }
    void SetOrthographic(bool orthographic, float width = 1.0f, float height = 1.0f);
    bool IsOrthographic() const override { return m_orthographic; }
    void BuildFrustum(bool rebuildProjection);
    void BuildFrustumPlanes();
    // A view given whole (a light's, while a shadow map draws): eye, target, up, the clip
    // distances and the projection, with its frustum; the device's transforms are left alone.
    void SetFixedView(const Vec3& eye, const Vec3& target, const Vec3& up, const Mat4& projection, float nearClip,
                      float farClip, bool orthographic);

    // matrices and planes of the last view built
    const Mat4& GetViewMatrix() const { return m_viewMatrix; }
    const Mat4& GetProjectionMatrix() const { return m_projectionMatrix; }
    const Mat4& GetCameraRotation() const { return m_cameraRotation; }
    const Mat4& GetViewProjection() const { return m_viewProjection; }
    const Mat4& GetViewProjectionTranspose() const { return m_viewProjectionTranspose; }
    const Plane* GetFrustumPlanes() const { return m_planes; }
    const Vec3* GetFrustumPlanePoints() const { return m_planePoints; }
    const Vec3* GetWorldCornerRays() const { return m_worldRays; }

    // visibility
    bool IsSphereInFrustum(float radius, const Vec3& centre) const;
    bool IsBoxInFrustum(const Vec3& min, const Vec3& max) const;

    // helpers
    // Rotates Right, Up and Front by the rotation part of the matrix.
    void TransformBasis(const Mat4& matrix);
    static void MakeRotationAboutPoint(const Vec3& axis, const Vec3& point, float angle, Mat4& out);

    // effects (XCameraEffects.cpp)
    void StartFade(bool fadeIn, bool immediate);
    void UpdateFade();
    void SetCinemaMode(bool on);
    void UpdateCinema();
    void EndCinemaMode();
    void StartRoll(float angle, float time);
    void UpdateRoll();
    void StartZoom(float targetFov, float holdTime, float rate);
    void ZoomOut();
    void UpdateZoom();
    void ResetZoom();
    // 'axis' is 'R', 'U' or 'F' in either case; any other letter starts nothing.
    void ShakeAxis(char axis, float rangeMax, float rangeStep, float step, float updateTime, float timeAtMax);
    void ApplyShake();
    void RemoveShake();
    void RenderEffects();
    // The fade and cinema state that a camera switch carries from the old camera to the new.
    void TakeScreenEffectsFrom(const XCamera& old);

    // effect state
    bool IsFadeActive() const { return m_fadeActive; }
    int32_t GetFadeState() const { return m_fadeState; }
    // The camera fade's byte (0 clear, 255 fully faded).
    uint8_t GetFadeByte() const { return m_fadeAlpha; }
    bool IsCinemaOn() const { return m_cinemaOn; }
    int32_t GetCinemaState() const { return m_cinemaState; }
    float GetLetterboxFraction() const { return m_letterbox; }
    bool IsRollActive() const { return m_rollActive; }
    float GetRoll() const { return m_roll.Get(); }
    bool IsZoomActive() const { return m_zoomActive; }
    int32_t GetZoomState() const { return m_zoomState; }
    bool IsShakeActive() const { return m_shakeActive; }
    const TArray<XCameraShake>& GetShakes() const { return m_shakes; }
    XColorDWord GetFadeColour() const { return m_fadeColour.Get(); }

    // render-effect settings the scene's draw reads
    bool IsGlowEnabled() const { return m_glowEnable.Get(); }
    bool IsHdrEnabled() const { return m_hdrEnable.Get(); }
    bool IsDepthOfFieldEnabled() const { return m_dofEnable.Get(); }
    float GetDepthOfFieldFocalDistance() const { return m_dofFocalDistance.Get(); }
    float GetDepthOfFieldAperture() const { return m_dofAperture.Get(); }
    bool IsGlowTransparentOcclusion() const { return m_glowTransparentOcclusion.Get(); }
    bool IsAmbientOcclusionEnabled() const { return m_ssaoEnable.Get(); }
    float GetNormalFogNear() const { return m_fogNear.Get(); }
    float GetNormalFogRange() const { return m_fogRange.Get(); }
    float GetGlowScale() const { return m_glowScale.Get(); }
    float GetGlowBloom() const { return m_glowBloom.Get(); }
    float GetGlowBlendRatio() const { return m_glowBlendRatio.Get(); }
    float GetHdrBloomScale() const { return m_hdrBloomScale.Get(); }
    float GetHdrHotLevel() const { return m_hdrHotLevel.Get(); }
    float GetHdrBlendRatio() const { return m_hdrBlendRatio.Get(); }

protected:
    // The updates of the effects that the camera kinds run each frame.
    void UpdateEffects();
    static float Now();
    static float FrameStep();
    static float AspectRatio();

    int32_t m_followMode = 0;
    XObjectHandle m_lookAtObject;   // by handle: the object may be destroyed first
    Vec3 m_lookAtPoint;
    TArray<XCameraShake> m_shakes;   // empty until the first shake, then R, U, F
    Vec3 m_cameraRays[4];
    Vec3 m_worldRays[4];
    Vec3 m_planePoints[kPlaneCount];
    Vec3 m_planeNormals[kPlaneCount];
    Plane m_planes[kPlaneCount];
    float m_progress = 0.0f;
    float m_cinemaEnd = 0.0f;
    float m_cinemaStart = 0.0f;
    float m_fadeEnd = 0.0f;
    float m_fadeStart = 0.0f;
    float m_rollEnd = 0.0f;
    float m_rollStart = 0.0f;
    float m_letterbox = 0.0f;
    float m_currentFov = 0.0f;
    float m_lookAtSpeed = 0.0f;
    bool m_orthographic = false;
    float m_orthoWidth = 1.0f;
    float m_orthoHeight = 1.0f;
    int32_t m_mode = 0;
    int32_t m_modeAfterBlend = 0;
    int32_t m_cinemaState = EFFECT_IDLE;
    int32_t m_fadeState = EFFECT_IDLE;
    int32_t m_zoomState = EFFECT_IDLE;
    uint8_t m_fadeAlpha = 0;
    bool m_fadeActive = false;
    bool m_shakeActive = false;
    bool m_lookAtMoving = false;
    bool m_cinemaOn = false;
    bool m_zoomActive = false;
    float m_zoomTarget = 0.0f;
    float m_zoomHold = 0.0f;
    float m_zoomRate = 0.0f;
    XTimer m_zoomTimer;
    bool m_rollActive = false;
    float m_rollTarget = 0.0f;
    float m_rollStartAngle = 0.0f;
    XFieldOfView m_fov;
    Mat4 m_viewMatrix;
    Mat4 m_projectionMatrix;
    Mat4 m_cameraRotation;
    Mat4 m_viewProjection;
    Mat4 m_viewProjectionTranspose;

    // traits
    XTraitStruct<CAMERA_VIEW> m_view;
    XTraitStruct<SCameraData> m_settings;
    XTraitAngle m_cinemaFovOffset;
    XTraitFloat m_cinemaTime;
    XTraitFloat m_fadeTime;
    XTraitColorDWord m_fadeColour;
    XTraitFloat m_dampNoMovementRange;
    XTraitFloat m_dampDistThreshold;
    XTraitbool m_dampEnable;
    XTraitFloat m_dampSpeed;
    XTraitFloat m_userZoomDamp;
    XTraitAngle m_defaultFov;
    XTraitVec3 m_lookAtOffset;
    XTraitFloat m_userZoomPercent;
    XTraitAngle m_roll;
    XTraitbool m_ssaoEnable;
    XTraitbool m_dofEnable;
    XTraitFloat m_dofFocalDistance;
    XTraitFloat m_dofAperture;
    XTraitbool m_hdrEnable;
    XTraitFloat m_hdrBloomScale;
    XTraitFloat m_hdrHotLevel;
    XTraitFloat m_hdrBlendRatio;
    XTraitbool m_glowEnable;
    XTraitFloat m_glowBloom;
    XTraitFloat m_glowScale;
    XTraitFloat m_glowBlendRatio;
    XTraitbool m_glowTransparentOcclusion;
    XTraitFloat m_fogNear;
    XTraitFloat m_fogRange;
};
