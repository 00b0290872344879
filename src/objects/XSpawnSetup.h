#pragma once
// XSpawnSetup, what an object spawned at run time is set up from. The object managers create
// spawned objects by type id and hand this to the object (XSceneObject::InitSpawn), so they
// never name the concrete kinds, which live in the folders above.

class XFileObjectTyped;
struct XPlacement;

struct XSpawnSetup {
    const XPlacement* placement = nullptr;    // the default placement when null
    const char* name = nullptr;               // emitters and effectors: the particle definition's name
    XFileObjectTyped* definition = nullptr;   // placed meshes: the mesh object
    const char* managerName = nullptr;        // the spawning manager's name, for the loads it causes
    int upgradeLevel = 0;
    int boneTraversal = 0;
    float gravity = 0.0f;
};
