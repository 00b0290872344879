#pragma once
// SpawnFootfallEffect, a footstep where a foot met a surface: the scene's "Footfall Effects"
// entry of the surface's material type plays its cue on the stepping object's emitter and
// spawns its effect through the manager (XObjectMgr::SpawnObject) at the contact, turned so
// that its up axis lies along the surface normal. On an object that moves ("Animation.Object.
// Moveable") the effect rides along, attached at the bone that was hit. The manager lies below
// the hit records, materials and the scene's table, so the operation takes it as its first
// argument. Game thread only.

class XObjectMgr;
class XPlacedObject;
class XSceneObject;
struct XRayHit;

// The material type is that of the hit sub-mesh's first material unless 'useGivenIndex' is set
// or the hit carries none; then 'materialIndex'. A type outside 0..12 plays and spawns nothing.
// 'index' goes to the spawn. Without a hit the effect stands at the target, upright. Answers
// the spawned object or null.
XSceneObject* SpawnFootfallEffect(XObjectMgr& manager, const XRayHit* hit, XPlacedObject* target, int index,
                                  int materialIndex, bool useGivenIndex);
