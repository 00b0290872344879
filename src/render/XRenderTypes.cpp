#include "render/XRenderTypes.h"

#include "render/XMeshObject.h"

void RegisterRenderTypes()
{
    XRuntimeType::Register<XMeshObject>();
}
