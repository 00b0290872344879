#pragma once
// XSkyBox and XFogObject, the sky and the fog of an area, owned by the area and handed to the
// scene while the area is current. So far they are plain scene objects that the scene
// activates, updates and draws in its order; their members and drawing come with the sky
// and fog work. Game thread only.

#include "objects/XSceneObject.h"

class XSkyBox : public XSceneObject {
    QDV_DECLARE_TYPE(XSkyBox, TypeId::XSkyBox)

public:
    // Draws the sky box before the world's objects.
    virtual void Draw() {}
};

class XFogObject : public XSceneObject {
    QDV_DECLARE_TYPE(XFogObject, TypeId::XFogObject)

public:
    // Applies the fog settings to the device.
    virtual void Draw() {}
    void SetActive(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }

private:
    bool m_active = false;
};
