/*
 * Runs a camera together with the spline, target marker and waypoint path it owns. The constructor
 * creates all three and hands the path to the target, and ResolveLinks then makes the spline and
 * the target the camera's own links. Loading, saving, updating and resetting are passed on to the
 * three after the base camera's part.
 */
#include "camera/XSuperCamera.h"

#include "camera/XSpline.h"
#include "scene/XPosition.h"
#include "scene/XWaypointsSimple.h"

#include <cstring>

XSuperCamera::XSuperCamera() : m_ownSpline(new XSpline()), m_target(new XPosition()), m_path(new XWaypointsSimple())
{
    m_target->UseWaypointSet(m_path.Get());
}

XSuperCamera::~XSuperCamera()
{
    // The target walks the path: it goes first.
    m_target.Reset();
    m_path.Reset();
    m_ownSpline.Reset();
}

// Reads the records in the order Save writes them; change one order and the other must follow, or
// each object reads another's data.
void XSuperCamera::Load(XFile& stream)
{
    XCameraFixed::Load(stream);
    XFileObjectTyped::LoadFromStream(*m_ownSpline, stream);
    XFileObjectTyped::LoadFromStream(*m_target, stream);
    XFileObjectTyped::LoadFromStream(*m_path, stream);
    m_target->UseWaypointSet(m_path.Get());
}

void XSuperCamera::Save(XFileBuffer& buffer) const
{
    XCameraFixed::Save(buffer);
    m_ownSpline->Save(buffer);
    m_target->Save(buffer);
    m_path->Save(buffer);
}

void XSuperCamera::ResolveLinks()
{
    XCameraFixed::ResolveLinks();
    // The target's own lookups find no set for the path it owns through this camera.
    m_target->UseWaypointSet(m_path.Get());
    SetSpline(m_ownSpline.Get());
    SetLookAtObject(m_target->GetHandle());
    ApplyFollowMode(false);
}

void XSuperCamera::DoUpdate()
{
    // Asked before the base update, since afterwards the object may be gone and no member may be
    // touched.
    if (IsDeletePending()) {
        XCameraFixed::DoUpdate();   // may destroy the camera
        return;
    }
    XCameraFixed::DoUpdate();
    if (!ShouldUpdate())
        return;
    m_ownSpline->DoUpdate();
    m_target->DoUpdate();
    m_path->DoUpdate();
}

void XSuperCamera::DoPostUpdate()
{
    XCameraFixed::DoPostUpdate();
    // The owned objects pause together with the camera: none advances while it should not update.
    if (!ShouldUpdate())
        return;
    m_ownSpline->DoPostUpdate();
    m_target->DoPostUpdate();
    m_path->DoPostUpdate();
}

void XSuperCamera::Reset(bool keepVisibility)
{
    XCameraFixed::Reset(keepVisibility);
    m_ownSpline->Reset(keepVisibility);
    m_target->Reset(keepVisibility);
    m_path->Reset(keepVisibility);
}

XSceneObject* XSuperCamera::GetSubObject(const char* role) const
{
    if (!role)
        return nullptr;
    if (std::strcmp(role, "Spline") == 0)
        return m_ownSpline.Get();
    if (std::strcmp(role, "Target") == 0)
        return m_target.Get();
    if (std::strcmp(role, "Path") == 0)
        return m_path.Get();
    return nullptr;
}
