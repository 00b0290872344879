#pragma once
// XWallObject, an invisible boundary made from a mesh: its collision is always the mesh's
// triangles, static, in the obstruction group, and it generates no waypoints. It draws only
// with "Wall.Force Visible". Game thread only.

#include "scene/XPlacedObjectMesh.h"

class XWallObject : public XPlacedObjectMesh {
    QDV_DECLARE_TYPE(XWallObject, TypeId::XWallObject)

public:
    static constexpr uint32_t kWallGroup = 10;

    XWallObject();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Activate() override;
    void SetupPrimitives() override;
    void CreateCollidable(uint32_t groupOverride, bool forceDynamic, const Vec3* initialVelocity) override;

    bool IsForcedVisible() const { return m_forceVisible; }
    bool PlaysBoundaryEffect() const { return m_playBoundaryEffect; }

private:
    XTraitbool m_forceVisible;
    XTraitbool m_playBoundaryEffect;
};
