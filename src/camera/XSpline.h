#pragma once
// XSpline, a placed curve: a uniform cubic B-spline through control points given in the
// object's own space ("CtrlPts"), so moving, turning or scaling the object moves the curve. It
// has no behaviour per frame; it answers position queries for the cameras and objects that
// ride or track it.
//
// Parameters: with n >= 4 control points the curve has n - 3 spans. A global parameter u runs
// over 0..n-3 (span i covers i <= u < i + 1), a span-local one s over 0..1 within a span and a
// normalised one t over 0..1 of the whole curve. Fewer than 4 points make no span: evaluation
// gives the zero vector and the searches answer -1. The world points are taken from the
// control points and the object's world matrix on every query, so the curve follows its object
// without being told. Game thread only.

#include "core/TArray.h"
#include "core/XVector.h"
#include "objects/TTrait.h"
#include "objects/XTraitCollection.h"
#include "scene/XPlacedObject.h"

#include <cstdint>

class XSpline : public XPlacedObject {
    QDV_DECLARE_TYPE(XSpline, TypeId::XSpline)

public:
    XSpline();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void OnTraitChanged(void* member) override;
    void PostLoad() override;
    void CopyLinksFrom(const XSceneObject& source) override;
    void RenderHudObj() override {}

    // the curve
    TArray<Vec3>& GetControlPoints() { return m_controlPoints.Get(); }
    const TArray<Vec3>& GetControlPoints() const { return m_controlPoints.Get(); }
    void SetControlPoints(const TArray<Vec3>& points);
    int GetSpanCount() const;
    // "Spline.Divisions", at least 2: fewer samples would leave a span without a segment.
    int GetDivisions() const;
    void SetDivisions(uint32_t divisions) { m_divisions = divisions; }
    const TArray<float>& GetKnots() const { return m_knots; }
    const TArray<Vec3>& GetWorldPoints() const { return m_worldPoints; }
    // max(n + 2, 6) knots: 0, 0, 0, 1, ..., n - 4, then n - 3 three times.
    void BuildKnots();
    void RefreshWorldPoints();

    // queries
    // The point (and tangent, which points along the curve) at normalised parameter t.
    Vec3 Evaluate(float t, Vec3* tangent = nullptr);
    bool EvaluatePath(float t, Vec3& point) override;
    // The point at span-local s of one span, from the world points as they stand.
    Vec3 EvaluateSpan(float s, int span, Vec3* tangent = nullptr) const;
    // 'count' points evenly spaced in parameter over the span, first and last at its ends.
    void SampleSpan(int count, int span, TArray<Vec3>& out) const;
    // Near 'position': the point of the curve nearest to it, or, when the curve passes within
    // 'radius', the crossing of that circle nearer in parameter to the one passed in. Returns the
    // span and leaves the span-local parameter in 'parameter'; -1 without a span.
    int FindNearestPoint(const Vec3& position, float radius, float& parameter, Vec3* point = nullptr);
    // The first crossing of the plane (span returned, span-local parameter in 'parameter'); with
    // none, FindNearestPoint of the plane point with the radius and the parameter passed in.
    int IntersectPlane(const Vec3& planePoint, const Vec3& planeNormal, float radius, float& parameter,
                       Vec3* point = nullptr);

private:
    // The piece of the span at global parameter u.
    Vec3 EvaluatePiece(float u, int span, Vec3* tangent) const;
    int FindSpan(float u) const;
    void SampleCurve(int divisions);

    XTraitUInt m_divisions;
    XTraitArray<Vec3> m_controlPoints;
    TArray<float> m_knots;
    TArray<Vec3> m_worldPoints;
    TArray<Vec3> m_samples;   // the searches' samples, span after span
};
