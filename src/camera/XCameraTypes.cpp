/*
 * Fills the runtime type table with the camera, spline, waypoint, trigger and combat zone classes;
 * it has to run before an object file naming one of them is read.
 */
#include "camera/XCameraTypes.h"

#include "camera/XAreaPositions.h"
#include "camera/XCameraFixed.h"
#include "camera/XCameraGlobal.h"
#include "camera/XCombatZone.h"
#include "camera/XSpline.h"
#include "camera/XSuperCamera.h"
#include "camera/XTrigger.h"
#include "camera/XWaypoints.h"

void RegisterCameraTypes()
{
    XRuntimeType::Register<XCameraFixed>();
    XRuntimeType::Register<XCameraGlobal>();
    XRuntimeType::Register<XSpline>();
    XRuntimeType::Register<XSuperCamera>();
    XRuntimeType::Register<XTriggerPlane>();
    XRuntimeType::Register<XTriggerArea>();
    XRuntimeType::Register<XTriggerCube>();
    XRuntimeType::Register<XTriggerCylinder>();
    XRuntimeType::Register<XTriggerSphere>();
    XRuntimeType::Register<XWaypoints>();
    XRuntimeType::Register<XCombatZone>();
    // Uses the embedded form of registration, unlike the classes above.
    XRuntimeType::RegisterEmbedded<XAreaPositions>();
}
