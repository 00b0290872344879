#pragma once
// XAreaPositions, the start positions of an area ("Area_Positions"): a fixed camera with named
// entries, each with the placement of the party leader and the five view vectors of the global
// camera. Applying one resets the controls, makes the global camera current, places the leader
// and sets the camera's view (through the scene's host), then turns the global camera's stored
// heading to that view. Embedded in its area, which asks the
// type-id factory for it (the scene lies below this layer); files never create it on its own.
// Game thread only.

#include "camera/XCameraFixed.h"
#include "objects/XTraitCollection.h"
#include "objects/XTraitRecords.h"

class XAreaBase;

class XAreaPositions : public XCameraFixed {
    QDV_DECLARE_TYPE(XAreaPositions, TypeId::XAreaPositions)

public:
    XAreaPositions();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // The area's start positions; null for no area or when the area holds none.
    static XAreaPositions* Of(const XAreaBase* area);

    // The entry at the index, lowered to the last one; nothing when there are no entries.
    void ApplyPosition(int index);
    static void ApplyPositionData(const AREA_POS_DATA& entry);

    int GetCount() const { return m_positions.Get().GetCount(); }
    const AREA_POS_DATA& GetEntry(int index) const { return m_positions.Get()[index]; }
    TArray<AREA_POS_DATA>& GetEntries() { return m_positions.Get(); }

private:
    XTraitArray<AREA_POS_DATA> m_positions;
};
