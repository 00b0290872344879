/*
 * Answers each question by casting the object to the class that knows, with a failed cast giving
 * the default: decals allowed, no matrix.
 */
#include "scene/XSceneDecalObjects.h"

#include "scene/XCollisionObject.h"
#include "scene/XPlacedObject.h"

bool XSceneDecalObjects::AllowsDecals(const XSceneObject* object) const
{
    const XCollisionObject* collision = XCast<XCollisionObject>(object);
    return !collision || collision->AllowsDecals();
}

bool XSceneDecalObjects::GetWorldMatrix(const XSceneObject* object, Mat4& out) const
{
    const XPlacedObject* placed = XCast<XPlacedObject>(object);
    // On false, out is left untouched, so callers must check the result.
    if (!placed)
        return false;
    out = placed->GetWorldMatrix();
    return true;
}

const XSceneDecalObjects& XSceneDecalObjects::Get()
{
    static const XSceneDecalObjects objects;
    return objects;
}
