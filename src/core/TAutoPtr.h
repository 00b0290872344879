#pragma once
// TAutoPtr, the sole owner of one object (null allowed). Destruction deletes the object, through
// its virtual destructor when it has one. Ownership moves, never copies: moving one TAutoPtr into
// another nulls the source.

#include <utility>

template <class T>
class TAutoPtr {
public:
    TAutoPtr() = default;
    explicit TAutoPtr(T* object) : m_object(object) {}
    TAutoPtr(TAutoPtr&& other) noexcept : m_object(other.Detach()) {}
    TAutoPtr(const TAutoPtr&) = delete;
    TAutoPtr& operator=(const TAutoPtr&) = delete;
    ~TAutoPtr() { delete m_object; }

    TAutoPtr& operator=(TAutoPtr&& other) noexcept
    {
        if (this != &other)
            Reset(other.Detach());
        return *this;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // Deletes the object held and takes 'object' (null allowed).
    void Reset(T* object = nullptr)
    {
        T* old = std::exchange(m_object, object);
        if (old != object)
            delete old;
    }
    // Gives up ownership without deleting.
    T* Detach() { return std::exchange(m_object, nullptr); }

private:
    T* m_object = nullptr;
};
