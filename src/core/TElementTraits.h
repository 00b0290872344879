#pragma once
// How the engine containers construct, destroy and move their elements.
// Construct zero-fills the slots first, so plain records start as all-zero bytes and types with
// a constructor (engine strings, owning pointers) are then constructed in place. Move is one
// memmove: every element type the containers hold must be relocatable bit for bit, which the
// engine's own types are (a string or an owning pointer is a single pointer that nothing points
// back at).

#include <cstring>
#include <new>
#include <type_traits>

template <class T>
struct TElementTraits {
    static void Construct(T* elements, int count)
    {
        if (count <= 0)
            return;
        std::memset(static_cast<void*>(elements), 0, static_cast<size_t>(count) * sizeof(T));
        if constexpr (!std::is_trivially_default_constructible_v<T>) {
            for (int i = 0; i < count; ++i)
                new (elements + i) T();
        }
    }

    static void Destroy(T* elements, int count)
    {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (int i = 0; i < count; ++i)
                elements[i].~T();
        }
    }

    static void Move(T* destination, const T* source, int count)
    {
        if (count > 0)
            std::memmove(static_cast<void*>(destination), static_cast<const void*>(source),
                         static_cast<size_t>(count) * sizeof(T));
    }

    static bool Equal(const T& a, const T& b) { return a == b; }
};
