// Holds one reference to a COM interface. Ownership is explicit: adopt() takes over a reference the
// caller already owns (the out-parameter of QueryInterface), retain() adds one. No implicit
// conversion to the raw pointer.
#pragma once

#include <utility>

#include "com/com.h"

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr& other) : m_ptr(other.m_ptr) { if (m_ptr) m_ptr->AddRef(); }
    ComPtr(ComPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    ~ComPtr() { reset(); }

    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }

    static ComPtr adopt(T* ptr) {
        ComPtr result;
        result.m_ptr = ptr;
        return result;
    }
    static ComPtr retain(T* ptr) {
        if (ptr) ptr->AddRef();
        return adopt(ptr);
    }

    // Query `from` for interface `iid`; empty when the object refuses.
    template <class U>
    static ComPtr query(U* from, REFIID iid) {
        void* out = nullptr;
        if (!from || FAILED(from->QueryInterface(iid, &out))) return ComPtr();
        return adopt(static_cast<T*>(out));
    }

    void reset() {
        if (T* old = std::exchange(m_ptr, nullptr)) old->Release();
    }
    T* detach() { return std::exchange(m_ptr, nullptr); }
    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    T* m_ptr = nullptr;
};
