#pragma once
// XCameraPlayer, what the player camera reads and writes of the local player it follows. The
// camera sits below the actors, so the local player implements this; the camera holds it, not
// owned, and the player withdraws itself (XCameraGlobal::SetPlayer (null)) before it goes.
// Game thread only.

#include "core/XMatrix.h"
#include "core/XVector.h"

#include <cstdint>

class XPlacedObject;

// The player's traits beginning with "Aim Assist." that the camera reads.
struct XCameraAimAssist {
    float lookSensitivity = 0.0f;        // "Aim Assist.Look Sensitivity"
    float minimumSpeed = 0.0f;           // "Aim Assist.Minimum Speed"
    float maximumSpeed = 0.0f;           // "Aim Assist.Maximum Speed"
    float defaultStep = 0.0f;            // "Aim Assist.Default Step"
    float deadZonePercentage = 0.0f;     // "Aim Assist.Dead Zone Percentage"
};

class XCameraPlayer {
public:
    virtual ~XCameraPlayer() = default;

    // The player as a placed object: the camera's look-at object, and what its rays ignore.
    virtual XPlacedObject& GetCameraObject() = 0;

    // what the camera reads
    virtual Vec3 GetPosition() const = 0;
    // The negated Y row of the world matrix.
    virtual Vec3 GetForward() const = 0;
    virtual float GetHeight() const = 0;
    // The camera follows only while it is not zero.
    virtual Vec3 GetMovementVector() const = 0;
    // The world matrix of the skeleton's "Head FP" bone; false when the skeleton has none.
    virtual bool GetHeadBoneMatrix(Mat4& out) const = 0;
    // "Player.Head Bone Camera Offset", in the head bone's frame.
    virtual Vec3 GetHeadBoneCameraOffset() const = 0;
    // The look-sensitivity setting, a percentage 0..100.
    virtual uint32_t GetLookSensitivity() const = 0;
    // The scope's look-sensitivity factor; 1 when not scoped.
    virtual float GetLookSensitivityFactor() const = 0;
    virtual bool IsSnapping() const = 0;
    virtual void GetPitchLimits(float& minimum, float& maximum) const = 0;
    virtual Vec2 GetAimAssistOffset() const = 0;
    virtual float GetAimAssistNormaliser() const = 0;
    virtual XCameraAimAssist GetAimAssist() const = 0;
    // The first-person eye override; zero when none.
    virtual Vec3 GetEyeOverride() const = 0;

    // what the camera writes
    virtual void SetFacing(float angle) = 0;
    // Both of the player's pitch fields.
    virtual void SetPitch(float pitch) = 0;
    virtual void SetLookChanged(bool changed) = 0;
    // The player updates its gun's visibility and the gun re-attaches to it.
    virtual void RefreshGun() = 0;
    // The player's script handler "handleFirstPerson" with 1 (entering) or 0 (leaving).
    virtual void HandleFirstPerson(bool entering) = 0;
};
