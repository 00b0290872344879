#pragma once
// XSuperCamera, a placed camera that carries a whole camera move in one object: it owns its
// spline, a target marker it looks at and a simple waypoint path along which the marker walks.
// Its record is followed by the records of the three, in that order. The three are not in any
// manager: the camera updates, resets and saves them. Game thread only.

#include "camera/XCameraFixed.h"
#include "core/TAutoPtr.h"

class XPosition;
class XSpline;
class XWaypointsSimple;

class XSuperCamera : public XCameraFixed {
    QDV_DECLARE_TYPE(XSuperCamera, TypeId::XSuperCamera)

public:
    XSuperCamera();
    ~XSuperCamera() override;

    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
    // The placed camera's links, then its own spline and target.
    void ResolveLinks() override;
    void DoUpdate() override;
    void DoPostUpdate() override;
    void Reset(bool keepVisibility = false) override;

    XSpline& GetOwnSpline() const { return *m_ownSpline; }
    XPosition& GetTargetMarker() const { return *m_target; }
    XWaypointsSimple& GetPath() const { return *m_path; }
    // The sub-object of that role, named exactly "Spline", "Target" or "Path"; null otherwise.
    XSceneObject* GetSubObject(const char* role) const;

private:
    TAutoPtr<XSpline> m_ownSpline;
    TAutoPtr<XPosition> m_target;
    TAutoPtr<XWaypointsSimple> m_path;
};
