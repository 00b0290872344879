#include "scene/XSceneTypes.h"

#include "scene/XParticleEffector.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XWaypointsSimple.h"

void RegisterSceneTypes()
{
    XRuntimeType::Register<XPlacedObjectMesh>();
    XRuntimeType::Register<XParticleEffector>();
    XRuntimeType::Register<XWaypointsSimple>();
}
