#pragma once
// The player camera's tuning as the scene's traits hold it ("Cam.Third Person.", "Cam.First
// Person.", "Cam.Collision." and "Cam.User Control." keys), so one set of values serves every
// level. The defaults are the traits' defaults; angles are radians.

#include "core/XVector.h"

struct XSceneCameraTuning {
    float thirdPersonDolly = 20.0f;
    float firstPersonDolly = 10.0f;
    float thirdPersonOffsetZ = 0.0f;
    float firstPersonOffsetZ = 5.0f;
    float playerHeadOffsetZ = 12.0f;
    float followSpeed = 0.25f;
    float resetSpeed = 0.25f;
    float deadZoneFront = 0.34906584f;
    float deadZoneBehind = 0.34906584f;
    float lerpFromFirst = 2.0f;
    float angleHighBound = 2.3561945f;
    float angleLowBound = 1.5707964f;
    Vec2 firstPersonSpeed{1.0f, 1.0f};
    Vec2 thirdPersonSpeed{3.1415927f, 1.5707964f};
    float dollyInSpeed = 250.0f;
    float dollyOutSpeed = 30.0f;
    float lookAtWidth = 1.8f;
    float eyeWidth = 1.8f;
    float yawBoost = 1.0f;
    float yawBoostTime = 0.5f;
    float sensitivity = 8.5f;
    float snapSensitivity = 2.5f;
    bool firstPersonEnable = true;
};
