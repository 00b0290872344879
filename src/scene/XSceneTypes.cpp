/*
 * Fills the runtime type table with the scene's concrete classes, one explicit registration each,
 * and leaves the attachment classes to their own function.
 */
#include "scene/XSceneTypes.h"

#include "scene/XArea.h"
#include "scene/XAttachment.h"
#include "scene/XBillboard.h"
#include "scene/XCollisionObject.h"
#include "scene/XDestructible.h"
#include "scene/XLight.h"
#include "scene/XLightEnv.h"
#include "scene/XOccluder.h"
#include "scene/XParticleEffector.h"
#include "scene/XPlacedItem.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XPosition.h"
#include "scene/XRegion.h"
#include "scene/XSkyBox.h"
#include "scene/XTerrainObject.h"
#include "scene/XWallObject.h"
#include "scene/XWaypointsSimple.h"
#include "scene/XWind.h"

// A class left out here gets no create function from this call, so a new scene class needs its own
// line. Bases such as XRegionBase and XAreaBase are entered separately from XRegion and XArea.
void RegisterSceneTypes()
{
    XRuntimeType::Register<XPlacedObjectMesh>();
    XRuntimeType::Register<XDestructible>();
    XRuntimeType::Register<XDestructibleRule>();
    XRuntimeType::Register<XParticleEffector>();
    XRuntimeType::Register<XLight>();
    XRuntimeType::Register<XLightEnv>();
    XRuntimeType::Register<XSkyBox>();
    // XFogObject is declared in XSkyBox.h, so it has no include of its own above.
    XRuntimeType::Register<XFogObject>();
    XRuntimeType::Register<XOccluderPlane>();
    XRuntimeType::Register<XBillboard>();
    XRuntimeType::Register<XPlacedItem>();
    XRuntimeType::Register<XRegionBase>();
    XRuntimeType::Register<XRegion>();
    XRuntimeType::Register<XAreaBase>();
    XRuntimeType::Register<XArea>();
    XRuntimeType::Register<XWaypointsSimple>();
    XRuntimeType::Register<XPosition>();
    XRuntimeType::Register<XWind>();
    XRuntimeType::Register<XWallObject>();
    XRuntimeType::Register<XTerrainObject>();
    XRuntimeType::Register<XCollisionObject>();
    RegisterAttachmentTypes();
}
