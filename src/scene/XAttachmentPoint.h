#pragma once
// XAttachmentPoint, what a placed object reads of the attachment point it hangs from: the
// point's placement on its parent, the bone it follows, and its visibility settings. The
// attachment definitions of a mesh object implement it.

#include "core/XPlacement.h"

class XAttachmentPoint {
public:
    // "Attach.Visibility"
    enum Visibility : int { VISIBILITY_INVISIBLE = 0, VISIBILITY_VISIBLE = 1, VISIBILITY_INVISIBLE_DETACHED = 2 };

    virtual ~XAttachmentPoint() = default;
    virtual const XPlacement& GetAttachPlacement() const = 0;
    // -1: the parent's origin.
    virtual int GetBoneIndex() const { return -1; }
    virtual bool IgnoresSetVisible() const { return false; }
    virtual int GetVisibility() const { return VISIBILITY_VISIBLE; }
    virtual bool ScalesWithParent() const { return false; }
};
