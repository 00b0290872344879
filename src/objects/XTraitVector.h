#pragma once
// Traits over the math value types: vectors, three-angle vectors, colours, placements and
// matrices. Each holds a fixed-size numeric value with a design copy; the binary form is the
// components in order and the text form several numbers (TTextTraits.h). A placement's text is
// three parenthesised groups, and parsing it rebuilds the matrix only when all three are there.
// Matrices and placements are kept 16-byte aligned. Matrices serve only as the value of record
// fields; no member holds one.
// Their attribute kinds: the vector kinds are range kinds (minimum and maximum dropped);
// XMat4TraitAttribute gives matrices the identity and placements the default placement.

#include "core/XColor.h"
#include "core/XMatrix.h"
#include "core/XPlacement.h"
#include "core/XVector.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/XTraitStruct.h"

template <>
struct TTraitValueAlignment<Mat4> {
    static constexpr size_t value = 16;
};
template <>
struct TTraitValueAlignment<XPlacement> {
    static constexpr size_t value = 16;
};

template <class V, class TextTraitsT>
class XTraitVector : public TTraitPrimitive<V, TextTraitsT> {
public:
    using TTraitPrimitive<V, TextTraitsT>::operator=;
};

using XTraitVec2 = XTraitVector<Vec2, TTextTraits<Vec2>>;
using XTraitVec3 = XTraitVector<Vec3, TTextTraits<Vec3>>;
// Three angles held in radians, written in degrees.
using XTraitVec3Angle = XTraitVector<Vec3, XAngleTextVectorTraits>;
using XTraitColorDWord = XTraitVector<XColorDWord, TTextTraits<XColorDWord>>;
using XTraitColorFloat = XTraitVector<XColorFloat, TTextTraits<XColorFloat>>;
using XTraitMat4 = XTraitVector<Mat4, TTextTraits<Mat4>>;

class XTraitPlacement : public XTraitVector<XPlacement, TTextTraits<XPlacement>> {
public:
    using XTraitVector<XPlacement, TTextTraits<XPlacement>>::operator=;
};

template <int N>
using XTraitColorArrayFixed = XTraitArrayFixed<XColorDWord, N>;

using XVec2TraitAttribute = TRangeTraitAttributes<XTraitVec2>;
using XVec3TraitAttribute = TRangeTraitAttributes<XTraitVec3>;
using XVec3AngleTraitAttribute = TRangeTraitAttributes<XTraitVec3Angle>;

// No default to declare: matrices start as the identity, placements as the default placement
// (identity matrix, scale (1, 1, 1), rotation (0, 0, 0)).
template <class Trait>
class XMat4TraitAttribute : public TTraitAttributesPrims<Trait> {
public:
    using Value = typename Trait::ValueType;
    using TTraitAttributesPrims<Trait>::TTraitAttributesPrims;

    void SetDefault(void* owner) const override { this->Member(owner) = Value(); }
    void SetDefaultRaw(void* record) const override { this->template At<Value>(record) = Value(); }
};
template <class Trait, class Owner>
XMat4TraitAttribute(const char*, Trait Owner::*) -> XMat4TraitAttribute<Trait>;

class XPlacementTraitAttribute : public XMat4TraitAttribute<XTraitPlacement> {
public:
    using XMat4TraitAttribute<XTraitPlacement>::XMat4TraitAttribute;
};
