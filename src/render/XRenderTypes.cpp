/*
 * Adds the renderer's effect, material, mesh, k-d tree and mesh object classes to the runtime type
 * table, with one Register call for each class.
 */
#include "render/XRenderTypes.h"

#include "render/XEffectFxKinds.h"
#include "render/XEffect_Basic.h"
#include "render/XEffect_Fur.h"
#include "render/XEffect_MultiMap.h"
#include "render/XEffect_NormalMap.h"
#include "render/XEffect_ScreenRefraction.h"
#include "render/XEffect_Simple.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XMeshKDTree.h"
#include "render/XMeshObject.h"

// Register takes the class itself as its template argument, so a new class needs its header
// included above and a line here.
void RegisterRenderTypes()
{
    XRuntimeType::Register<XEffect_Basic>();
    XRuntimeType::Register<XEffect_Simple>();
    XRuntimeType::Register<XEffect_NormalMap>();
    XRuntimeType::Register<XEffect_RefractionMap>();
    XRuntimeType::Register<XEffect_ScreenRefraction>();
    XRuntimeType::Register<XEffect_Fur>();
    XRuntimeType::Register<XEffect_Water>();
    XRuntimeType::Register<XEffect_MultiMap>();
    XRuntimeType::Register<XMaterial>();
    XRuntimeType::Register<XMesh>();
    XRuntimeType::Register<XMeshKDTree>();
    XRuntimeType::Register<XKDTreeNode>();
    XRuntimeType::Register<XMeshObject>();
}
