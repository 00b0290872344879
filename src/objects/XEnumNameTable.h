#pragma once
// Name tables of enumerated members. A table lists the names of an enumeration in value order,
// starting at its first value; `TEnumNames<E>` gives the table of E, and an enumeration without
// one (no specialisation) is read and written as a plain number. Names are compared without
// regard to ASCII case; a text that names no value is not a value (no number is accepted in
// place of a name). Tables are constant data, safe from any thread.

#include <cstddef>
#include <cstdint>
#include <iterator>

struct XEnumNameTable {
    const char* const* names = nullptr;   // null: the enumeration has no names (now)
    int count = 0;
    int first = 0;

    // The name of 'value', or null when no name covers it.
    const char* NameOf(int value) const;
    // Looks the text up by name in table order; true and the value at the first match.
    // A null text matches nothing.
    bool FindValue(const char* text, int& value) const;
};

// The primary template stands for an enumeration without names.
template <class E>
struct TEnumNames {
    static constexpr int first = 0;
    static constexpr const char* const* names = nullptr;
};

template <class E>
concept HasEnumNames = requires { std::size(TEnumNames<E>::names); };

template <class E>
constexpr XEnumNameTable EnumNameTable()
{
    using Names = TEnumNames<E>;
    if constexpr (HasEnumNames<E>)
        return XEnumNameTable{Names::names, static_cast<int>(std::size(Names::names)), Names::first};
    else
        return XEnumNameTable{nullptr, 0, Names::first};
}
