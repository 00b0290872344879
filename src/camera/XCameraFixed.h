#pragma once
// XCameraFixed, the camera level designers place. Its eye may ride an object (the attachment
// object and offset), it may look at an object, and it may ride a spline: by time (Follow:
// the progress runs 0..1 at "CamF.Spline.Interp Speed" and the view follows the curve's
// tangent) or by staying at the curve point nearest its subject (Closest Pt, damped), while
// the player may nudge the eye or the look-at point off the curve with the look stick. The
// camera manager's switch with a blend time makes it blend in from the old view: eye, field of
// view and, unless both cameras look at the same object, the look-at point, each eased with
// constant acceleration for its acceleration time.
//
// Modes: 7 fixed, 5 riding the spline, 4 blending toward the mode it had when the switch
// began. Linked objects are held by handle and looked up again by name when their traits
// change; a name that finds nothing leaves the link empty. Game thread only.

#include "camera/XCamera.h"
#include "objects/XTraitEnums.h"

class XSpline;

class XCameraFixed : public XCamera {
    QDV_DECLARE_TYPE(XCameraFixed, TypeId::XCameraFixed)

public:
    enum Mode : int32_t { MODE_BLEND = 4, MODE_SPLINE = 5, MODE_FIXED = 7 };

    XCameraFixed();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void OnTraitChanged(void* member) override;
    void AddFrameState(XFrameHasher& hasher) const override;
    void CopyLinksFrom(const XSceneObject& source) override;
    // A running blend is finished first.
    void Deactivate() override;
    void ResolveLinks() override;

    // the camera
    void ResetView() override;
    Vec3 GetDesiredEyePosition() const override;
    void GetLookAtPoint(Vec3& out) const override;
    void SetupView() override;
    void UpdateCamera() override;

    // links
    void ResolveSpline(bool reset);
    void ApplyFollowMode(bool reset);
    XSpline* GetSpline() const;
    XPlacedObject* GetAttachmentObject() const;
    XPlacedObject* GetPlanarTarget() const;
    XPlacedObject* GetLookAtPlacedObject() const;
    void SetSpline(XSpline* spline);

    // blending (the camera manager prepares it)
    void StartBlend(const XCamera& from, float duration, bool blendLookAt);
    void FinishBlend();
    // A camera left while blending goes back to where it stands of its own: the blend's
    // target eye, look-at point and field of view, and the mode it had before the blend.
    void PutBackToStart();
    bool IsBlending() const { return m_mode == MODE_BLEND; }
    // The eased fraction at 'elapsed' of a blend of 'duration' seconds with 'accelTime' seconds
    // of constant acceleration at the start and deceleration at the end; always in 0..1.
    static float EaseFraction(float elapsed, float duration, float accelTime);

    // the spline step
    void ApplyTangentOffset();
    // A Follow camera has reached the end of its spline.
    void SplineEnd();
    // Moves the user offsets one frame toward the look input (x, y).
    void FilterUserOffsets(float x, float y);
    float GetUserOffsetX() const { return m_userOffsetX; }
    float GetUserOffsetY() const { return m_userOffsetY; }
    float GetSplineParameter() const { return m_splineParameter; }
    float GetProgress() const { return m_progress; }
    int32_t GetMode() const { return m_mode; }

protected:
    void UpdateBlend();
    void UpdateSpline();
    void UpdateFollow();
    void UpdateClosestPoint();
    // The object of that name: the party first, then the enclosing area; none for an empty name.
    XPlacedObject* FindLinkedObject(const char* name) const;
    void ReadUserOffsets();

    // links, by handle: the objects may go first
    XObjectHandle m_attachment;
    XObjectHandle m_planarTarget;
    XObjectHandle m_spline;
    // blend
    Vec3 m_blendTargetEye;
    Vec3 m_blendTargetAt;
    Vec3 m_blendStartEye;
    Vec3 m_blendStartAt;
    float m_splineParameter = 0.0f;
    float m_blendStart = 0.0f;
    float m_blendDuration = 0.0f;
    float m_blendTargetFov = 0.0f;
    float m_blendStartFov = 0.0f;
    bool m_blendLookAt = false;
    bool m_dampingActive = false;
    bool m_pendingLookAt = false;
    Vec3 m_pendingLookAtPoint;
    float m_userOffsetX = 0.0f;
    float m_userOffsetY = 0.0f;

    // traits
    XTraitString m_lookAtName;
    XTraitString m_attachmentName;
    XTraitVec3 m_attachmentOffset;
    XTraitString m_planarTargetName;
    XTraitFloat m_closestMinDistance;
    XTraitString m_splineName;
    XTraitEnum<ESPLINE_FOLLOW_STATE> m_splineFollowMode;
    XTraitEnum<ESPLINE_USER_CONTROL> m_userControl;
    XTraitFloat m_interpSpeed;
    XTraitAngle m_tangentYaw;
    XTraitAngle m_tangentPitch;
    XTraitFloat m_startTime;
    XTraitFloat m_offSplineDamp;
    XTraitFloat m_splineDampNoMovementRange;
    XTraitFloat m_splineDampDistThreshold;
    XTraitbool m_splineDampEnable;
    XTraitFloat m_lerpAccelTime;
    XTraitFloat m_lerpLookAccelTime;
};
