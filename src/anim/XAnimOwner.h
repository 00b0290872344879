#pragma once
// XAnimOwner, what the animation code needs of the placed object that shows an animated mesh:
// the scene object that receives the sequences' messages, its world matrix (which root motion
// moves), the matrix its pose is built and drawn under (the world matrix unless the owner turns
// its model away from its own facing; root motion never feeds that turn back), its animation
// settings ("Animation.Object.Moveable", "Animation.Allow LOD", the pixel-error override),
// whether it is of a kind that animation LOD applies to (the actors) or that always animates,
// whether it is in view, and its distance from the current camera.
// Placed objects implement it (they lie above this layer); tests implement it directly.
// Game thread only.

#include "core/XMatrix.h"

class XSceneObject;

class XAnimOwner {
public:
    virtual XSceneObject* GetAnimEventTarget() = 0;
    virtual Mat4 GetAnimWorldMatrix() const = 0;
    virtual void SetAnimWorldMatrix(const Mat4& world) = 0;
    virtual Mat4 GetAnimPoseMatrix() const { return GetAnimWorldMatrix(); }
    virtual bool IsAnimMoveable() const = 0;
    virtual bool AllowsAnimLOD() const = 0;
    // > 0 replaces the scene's pixel error for this object.
    virtual float GetAnimLODPixelErrorOverride() const = 0;
    virtual bool IsAnimLODKind() const = 0;
    virtual bool AlwaysAnimates() const = 0;
    virtual bool IsAnimInView() const = 0;
    virtual float GetAnimCameraDistance() const = 0;

protected:
    ~XAnimOwner() = default;
};
