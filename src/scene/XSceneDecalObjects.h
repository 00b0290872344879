#pragma once
// XSceneDecalObjects, the scene's answers to the decal manager: a collision object takes
// decals only when its "Collision.Allow Decals" is on, and a placed object's world matrix is
// its placement's. Other objects take decals and have no world matrix of their own, so their
// decals are not drawn. Stateless; one instance serves every decal manager.

#include "render/XDecalMgr.h"

class XSceneDecalObjects final : public XDecalObjects {
public:
    bool AllowsDecals(const XSceneObject* object) const override;
    bool GetWorldMatrix(const XSceneObject* object, Mat4& out) const override;

    static const XSceneDecalObjects& Get();
};
