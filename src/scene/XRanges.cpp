#include "scene/XRanges.h"

#include "core/HashNameNoCase.h"
#include "objects/TTraitTable.h"

namespace {

constexpr const char* kRangeNames[XRanges::kRangeCount] = {"Sight", "Interact"};

}  // namespace

XRanges::XRanges()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XRanges::ClassTraits()
{
    using C = XRanges;
    static const TTraitTable traits{XFileObject::ClassTraits(),
        XRangesTraitAttrib{"Range", &C::m_range},
    };
    return traits.Link();
}

void XRanges::OnTraitChanged(void*)
{
    m_enableMask = 0;
    m_largestRange = 0.0f;
    for (int i = 0; i < kRangeCount; ++i) {
        if (m_range[i].rangeMax != 0.0f) {
            m_enableMask |= 1 << i;
            if (m_range[i].rangeMax > m_largestRange)
                m_largestRange = m_range[i].rangeMax;
        }
    }
}

void XRanges::EnableRange(const char* name, bool enable)
{
    for (int i = 0; i < kRangeCount; ++i) {
        if (name && NamesEqualNoCase(name, kRangeNames[i])) {
            if (enable)
                m_enableMask |= 1 << i;
            else
                m_enableMask &= ~(1 << i);
            return;
        }
    }
}

float XRanges::GetRangeMax(int index) const
{
    if (index < 0 || index >= kRangeCount || !(m_enableMask & (1 << index)))
        return 0.0f;
    return m_range[index].rangeMax;
}

void XRanges::ClearRuntimeState()
{
    m_enableMask = 0;
    m_largestRange = 0.0f;
}
