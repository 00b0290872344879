#pragma once
// XAnimMesh, what the animation code needs of a mesh object: its model instance, the model
// file with its animations, the animation sequences of its mesh data, the names of the 14
// named bones, its skeleton and its animating flag. The mesh object implements it (it lies
// above this layer); tests implement it over a model file of their own. Game thread only.

#include "anim/XNamedBones.h"

class AnimModelInstance;
class XAnimSequence;
class XSkeleton;
struct AnimFile;
struct XAnimId;

class XAnimMesh {
public:
    // Null without a model.
    virtual AnimModelInstance* GetAnimInstance() const = 0;
    virtual const AnimFile* GetAnimFile() const = 0;
    // The first sequence the id selects (name exactly, or class, kind and hand); null for none.
    virtual XAnimSequence* FindAnimSequence(const XAnimId& id) const = 0;
    // The bone name of named-bone entry 0..13 ("Named Bones"); the defaults unless the mesh
    // data says otherwise.
    virtual const char* GetNamedBoneName(int entry) const { return XNamedBones::DefaultName(entry); }
    virtual XSkeleton* GetAnimSkeleton() const = 0;
    virtual void SetAnimating(bool animating) = 0;
    virtual bool IsAnimating() const = 0;

    // From the model file: how many animations it has, and the index of the one of exactly
    // that name (-1 when absent).
    int GetAnimationCount() const;
    int FindAnimationIndex(const char* name) const;

protected:
    ~XAnimMesh() = default;
};
