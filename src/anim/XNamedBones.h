#pragma once
// The 14 named bones through which gameplay finds the heads, feet and upper body of a model.
// FP bones belong to the first-person arms, 3P bones to the full body.

namespace XNamedBones {

enum Entry : int {
    kRootFP,
    kRoot3P,
    kTwistFP,
    kTwist3P,
    kHeadFP,
    kHead3P,
    kFootLeft,
    kFootRight,
    kSpineFP,
    kSpine3P,
    kUpperControlFP,
    kUpperControl3P,
    kSwitchFP,
    kSwitch3P,
    kCount
};

// "Root FP" .. "Switch 3P"; null outside the entries.
const char* DefaultName(int entry);
inline bool IsEntry(int entry) { return entry >= 0 && entry < kCount; }

} // namespace XNamedBones
