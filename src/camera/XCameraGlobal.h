#pragma once
// XCameraGlobal, the player camera ("Main_Camera"), owned by the camera manager. It follows the
// local player (XCameraPlayer) in four modes:
// - 0 third person: the eye trails the look-at point at the follow distance, turns behind the
//   player's facing while the player moves (with dead zones in front and behind), keeps its
//   elevation within bounds and pulls in front of walls (seven rays through the physics scene);
// - 1 rotate behind: a scripted quick turn behind the player, then third person;
// - 2 first person: the eye sits in the player's head and the look input steers the view and
//   the player's facing and pitch;
// - 3 returning from first person: the follow distance grows back over a fixed time.
// Its tuning is the scene's (XSceneCameraTuning); without a scene the defaults hold. Without a
// player it keeps its stored look-at point and none of the player's modes start. The player is
// held by pointer and checked through its handle, so one that is gone is never read. Game
// thread only.

#include "camera/XCamera.h"
#include "scene/XSceneCameraTuning.h"

class XAreaBase;
class XCameraHost;
class XCameraPlayer;

class XCameraGlobal : public XCamera {
    QDV_DECLARE_TYPE(XCameraGlobal, TypeId::XCameraGlobal)
    QDV_DECLARE_EVENT_TABLE()

public:
    enum Mode : int32_t { MODE_THIRD_PERSON = 0, MODE_ROTATE_BEHIND = 1, MODE_FIRST_PERSON = 2, MODE_RETURNING = 3 };
    // Switch texts are read up to this many characters.
    static constexpr int kMaxSwitchText = 255;
    static constexpr uint32_t kCollisionMask = 0xB36;

    void OnTraitChanged(void* member) override;
    void AddFrameState(XFrameHasher& hasher) const override;

    // the camera
    bool IsGlobalCamera() const override { return true; }
    void ResetView() override;
    void RefreshTargetView() override;
    Vec3 GetDesiredEyePosition() const override;
    void GetLookAtPoint(Vec3& out) const override;
    void SetupView() override;
    void ApplyHeading() override;
    void UpdateCamera() override;

    // the player
    void SetPlayer(XCameraPlayer* player);
    XCameraPlayer* GetPlayer() const;

    // modes
    int32_t GetMode() const { return m_mode; }
    void EnterFirstPerson();
    void LeaveFirstPerson();
    void SetFirstPerson(bool on);
    void ReturnToThirdPerson();
    void RotateBehindPlayer();

    // heading and placement
    float GetFollowDistance() const { return m_followDistance; }
    void SetFollowDistance(float distance) { m_followDistance = distance; }
    float GetFollowDistanceSetting() const;
    const Vec3& GetFirstPersonHeading() const { return m_heading; }
    // 1 while the follow distance grows, -1 while it shrinks, 0 at rest.
    int32_t GetDollyDirection() const { return m_dollyDirection; }
    float GetReturnProgress() const { return m_progress; }
    void ResetPlacement();
    void ResetHeading();
    // The player turns to face where the view looks (in the ground plane), as the first-person
    // look turns it each frame: a new view's facing holds while another camera is current.
    void TurnPlayerToHeading();
    void SetHeadingFromPlayer();
    // From the scene's current area, when there is one, or from 'area'.
    void CopyAreaCameraSettings();
    void CopyAreaCameraSettings(const XAreaBase& area);
    void ResetForLevel() {}
    // After an area change, while it is the current camera: back to its player at the player's
    // new place, in first person when the scene allows it and 'firstPerson' asks for it, else in
    // third person, with its view rebuilt at once.
    void RefreshForArea(bool firstPerson);
    // The aim-assist nudge of the first-person heading when the player fires.
    void NudgeHeading(float x, float y, float radius);
    // MESSAGE_CAMERA_SWITCH's text: a camera name, optionally a blank and a blend time.
    void SwitchByText(const char* text);

    // the steps (public for the engine's own passes and the tests)
    bool UpdateThirdPerson();
    void UpdateRotateBehind();
    void UpdateFirstPersonLook();
    void UpdateReturnFromFirstPerson();
    bool TurnToward(const Vec3& direction, float speed, bool deadZones, float behindLimit, float frontLimit);
    void ClampPitch();
    bool CollideAndDolly(bool immediate);
    // Turns Right, Up and Front about the axis; the eye stays and the view swings.
    void RotateView(const Vec3& axis, float angle);

    static XSceneCameraTuning Tuning();

private:
    bool OnCameraSwitch(XSceneEvent& event);
    static XCameraHost& Host();

    float m_followDistance = 0.0f;
    XTimer m_boostTimer;
    XCameraPlayer* m_player = nullptr;
    XObjectHandle m_playerHandle;
    Vec3 m_behind;
    Vec3 m_heading;
    int32_t m_dollyDirection = 0;
};
