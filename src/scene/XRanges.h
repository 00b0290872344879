#pragma once
// XRanges, the two named detection ranges of a target object, "Sight" (0) and "Interact" (1),
// embedded in the owner's record as its members only. A range is enabled while its
// "Range.Max" is not zero (recomputed on every member change); EnableRange may switch one on
// or off until the next change. Defaulting the embedded member clears the enabled ranges too
// (XTraitRangesAttributes). Game thread only.

#include "objects/XElementKeyTraitAttribs.h"
#include "objects/XFileObject.h"
#include "objects/XTraitStruct.h"

class XRanges : public XFileObject {
public:
    static constexpr int kRangeCount = 2;

    XRanges();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void OnTraitChanged(void* member) override;

    // "Sight" or "Interact", in any letter case; other names do nothing.
    void EnableRange(const char* name, bool enable);
    // The range's "Range.Max" while it is enabled, else 0.
    float GetRangeMax(int index) const;
    const RANGE_DATA& GetRange(int index) const { return m_range[index]; }
    int GetEnableMask() const { return m_enableMask; }
    float GetLargestRange() const { return m_largestRange; }
    void ClearRuntimeState();

private:
    XTraitStructArrayFixed<RANGE_DATA, kRangeCount> m_range;
    int m_enableMask = 0;
    float m_largestRange = 0.0f;
};
