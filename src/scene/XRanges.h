#pragma once
// XRanges, the two named detection ranges of a target object, "Sight" (0) and "Interact" (1),
// embedded in the owner's record as its members only. A range is enabled while its
// "Range.Max" is not zero; EnableRange switches one on or off by name, and that choice
// outlives later member changes until the ranges are defaulted. The largest range is the
// largest "Range.Max" among the enabled ranges. Defaulting the embedded member clears the
// choices, the enabled ranges and the largest range (XTraitRangesAttributes).
//
// TestRange measures another object against a range of the owner: centre to centre, minus
// the other's collision radius, inside a horizontal cone around the owner's facing. A search
// for the closest object in range keeps its state in an XClosestSearch of the caller's, so
// searches never mix. Game thread only.

#include "core/TArray.h"
#include "core/XVector.h"
#include "objects/XElementKeyTraitAttribs.h"
#include "objects/XFileObject.h"
#include "objects/XTraitStruct.h"

class XPlacedObject;

class XRanges : public XFileObject {
public:
    static constexpr int kRangeCount = 2;
    enum RangeIndex : int { RANGE_SIGHT = 0, RANGE_INTERACT = 1 };
    // TestRange results.
    enum : int { OUT_OF_RANGE = 0, IN_RANGE = 1, TOO_CLOSE = -1 };

    XRanges();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void OnTraitChanged(void* member) override;

    void SetOwner(const XPlacedObject* owner) { m_owner = owner; }
    const XPlacedObject* GetOwner() const { return m_owner; }

    // "Sight" or "Interact", in any letter case; other names do nothing.
    void EnableRange(const char* name, bool enable);
    // The range's "Range.Max" while it is enabled, else 0.
    float GetRangeMax(int index) const;
    const RANGE_DATA& GetRange(int index) const { return m_range[index]; }
    void SetRange(int index, const RANGE_DATA& range);
    int GetEnableMask() const { return m_enableMask; }
    float GetLargestRange() const { return m_largestRange; }
    void ClearRuntimeState();

    // IN_RANGE (outDistance = distance less the other's radius), TOO_CLOSE or OUT_OF_RANGE
    // (also for a disabled range or a missing owner); outDistance is 3.4028235e38 unless in
    // range. 'extra' lengthens the reach, which is never below 1.
    int TestRange(int index, const XPlacedObject& other, float& outDistance, float extra = 0.0f) const;

    // The object's objects kept for the owner's game logic.
    TArray<XPlacedObject*>& GetObjectList() { return m_objects; }

private:
    void Recompute();

    const XPlacedObject* m_owner = nullptr;
    XTraitStructArrayFixed<RANGE_DATA, kRangeCount> m_range;
    TArray<XPlacedObject*> m_objects;
    int m_enableMask = 0;
    int m_forcedOn = 0;   // EnableRange choices, kept across member changes
    int m_forcedOff = 0;
    float m_largestRange = 0.0f;
    float m_falloffDistance = 0.0f;
};

// One search for the nearest object in range.
class XClosestSearch {
public:
    XClosestSearch() { Reset(); }
    void Reset();
    // Keeps 'other' when it is in the range and nearer than the best so far.
    void Track(const XRanges& ranges, int index, XPlacedObject& other, float extra = 0.0f);
    XPlacedObject* GetClosest() const { return m_best; }
    float GetBestDistance() const { return m_bestDistance; }

private:
    XPlacedObject* m_best = nullptr;
    float m_bestDistance = 0.0f;
};
