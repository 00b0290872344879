#pragma once
// XSpawnRequester, what an object that produced placed meshes at run time implements so that
// such a mesh, going away, can take itself out of its producer's lists. The mesh names its
// producer by handle (its fade-out requester); either side may be deleted first.

class XSceneObject;

class XSpawnRequester {
public:
    // 'object' is being deleted: forget it and remove what was left on it.
    virtual void RemoveInstance(XSceneObject& object) = 0;

protected:
    ~XSpawnRequester() = default;
};
