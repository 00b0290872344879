#pragma once
// How a class declares its members: once, in file order, with their keys and defaults.
//
//     // XLight.h
//     static const XTraitAttributeLink& ClassTraits();
//
//     // XLight.cpp
//     const XTraitAttributeLink& XLight::ClassTraits()
//     {
//         using C = XLight;
//         static const TTraitTable traits{XPlacedObject::ClassTraits(),
//             TStructTraitAttributes{"Settings", &C::m_settings},
//             TColorTraitAttributes{"Settings.Diffuse", &C::m_diffuse, XColorFloat(1, 1, 1, 1)},
//             TDefaultTraitAttributes{"Settings.Intensity", &C::m_intensity, 1.0f},
//         };
//         return traits.Link();
//     }
//
// The first argument is the link of the nearest ancestor that declares members (the root's is
// XTraitAttributeLink::Empty()); a class that declares none simply has no ClassTraits of its own
// and so reaches its ancestor's. A plain record used as a member value lists its fields the
// same way, without a base, in a static TraitFields():
//
//     XTraitTable RumbleValues::TraitFields()
//     {
//         static const TTraitFieldList fields{
//             TDefaultTraitAttributes<XTraitFloat>{"Light Value", &RumbleValues::light, 0.0f},
//             TDefaultTraitAttributes<XTraitFloat>{"Heavy Value", &RumbleValues::heavy, 0.0f},
//         };
//         return fields.Table();
//     }
//
// The records live inside the static table object, built on first use (so before the first
// object of the class) and never changed; the table order is the declaration order.

#include "objects/TTraitAttributes.h"

#include <tuple>
#include <utility>

template <class... Records>
class TTraitFieldList {
public:
    explicit TTraitFieldList(Records... records) : m_records(std::move(records)...)
    {
        std::apply([this](const Records&... r) {
            int i = 0;
            ((m_table[i++] = &r), ...);
            m_table[i] = nullptr;
        }, m_records);
    }
    TTraitFieldList(const TTraitFieldList&) = delete;
    TTraitFieldList& operator=(const TTraitFieldList&) = delete;

    XTraitTable Table() const { return m_table; }

private:
    std::tuple<Records...> m_records;
    const TTraitAttributes* m_table[sizeof...(Records) + 1];
};

template <class... Records>
class TTraitTable {
public:
    explicit TTraitTable(const XTraitAttributeLink& base, Records... records)
        : m_fields(std::move(records)...), m_link{&base, m_fields.Table()}
    {
    }
    TTraitTable(const TTraitTable&) = delete;
    TTraitTable& operator=(const TTraitTable&) = delete;

    const XTraitAttributeLink& Link() const { return m_link; }

private:
    TTraitFieldList<Records...> m_fields;
    XTraitAttributeLink m_link;
};
