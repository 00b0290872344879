#include "scene/XSceneTypes.h"

#include "scene/XParticleEffector.h"
#include "scene/XPlacedObjectMesh.h"

void RegisterSceneTypes()
{
    XRuntimeType::Register<XPlacedObjectMesh>();
    XRuntimeType::Register<XParticleEffector>();
}
