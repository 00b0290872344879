#pragma once
// The array members whose elements have keys of their own: the member's key, then a point and
// the element's name ("UI Colors.Selected"), or a number counted from 1 ("Popup Score 2",
// "Spawn3"). GetElementKey writes the key of one element into a buffer (cut to its size) and
// returns the buffer, or writes nothing and returns null for an index outside the array.
// Nothing loads, saves or sets text through these keys; they name elements for presentation.

#include "objects/TArrayTraitAttributes.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitVector.h"

// "%s.%s" of the key and the name.
char* FormatNamedElementKey(char* buffer, size_t size, const char* key, const char* name);
// The key, the separator and the number.
char* FormatNumberedElementKey(char* buffer, size_t size, const char* key, const char* separator, int number);

// The four interface colours, named by UI_COLORS; every colour defaults to opaque black.
class XUIColorsTraitAttrib : public TArrayColorDWordTraitAttributes<XTraitColorArrayFixed<4>> {
public:
    using Array = XTraitColorArrayFixed<4>;

    template <class Owner>
    XUIColorsTraitAttrib(const char* key, Array Owner::* member)
        : TArrayColorDWordTraitAttributes<Array>(key, member, XColorDWord(0xFF000000u))
    {
    }
    char* GetElementKey(char* buffer, size_t size, const char* key, int index) const;
};

// The camera shake of the three axes: "Up-Down", "Side-Side", "Back-Forth".
class XCameraShakeInfoTraitAttrib : public TArrayStructTraitAttributes<XTraitStructArrayFixed<CameraShakeInfo, 3>> {
public:
    using TArrayStructTraitAttributes<XTraitStructArrayFixed<CameraShakeInfo, 3>>::TArrayStructTraitAttributes;
    char* GetElementKey(char* buffer, size_t size, const char* key, int index) const;
};

// The two ranges of a target: "Sight", "Interact".
class XRangesTraitAttrib : public TArrayStructTraitAttributes<XTraitStructArrayFixed<RANGE_DATA, 2>> {
public:
    using TArrayStructTraitAttributes<XTraitStructArrayFixed<RANGE_DATA, 2>>::TArrayStructTraitAttributes;
    char* GetElementKey(char* buffer, size_t size, const char* key, int index) const;
};

// Four popup scores, keyed "%s %d" from 1.
class XPopupScoreInfoTraitAttrib : public TArrayStructTraitAttributes<XTraitStructArrayFixed<PopupScoreInfo, 4>> {
public:
    using TArrayStructTraitAttributes<XTraitStructArrayFixed<PopupScoreInfo, 4>>::TArrayStructTraitAttributes;
    char* GetElementKey(char* buffer, size_t size, const char* key, int index) const;
};

// Three spawn records, keyed "%s%d" from 1.
class XSpawnInfoTraitAttrib : public TArrayStructTraitAttributes<XTraitStructArrayFixed<SPAWN_INFO, 3>> {
public:
    using TArrayStructTraitAttributes<XTraitStructArrayFixed<SPAWN_INFO, 3>>::TArrayStructTraitAttributes;
    char* GetElementKey(char* buffer, size_t size, const char* key, int index) const;
};

// The hit effects of the thirteen materials, named by MATERIAL_TYPE.
class XHitEffectsTraitAttrib
    : public TArrayStructTraitAttributes<XTraitStructArrayFixedNoList<XHitEffect, 13>> {
public:
    using TArrayStructTraitAttributes<XTraitStructArrayFixedNoList<XHitEffect, 13>>::TArrayStructTraitAttributes;
    char* GetElementKey(char* buffer, size_t size, const char* key, int index) const;
};
