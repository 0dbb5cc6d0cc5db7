#pragma once

#include <cstddef>
#include <utility>

// Every object that crosses the library boundary counts its own references and deletes itself on the last
// Release, so the library and its users never disagree about who frees what.
class CefBaseRefCounted {
public:
    virtual void AddRef() = 0;
    // True when this call dropped the last reference and the object is gone.
    virtual bool Release() = 0;
    virtual bool HasOneRef() const = 0;
    virtual bool HasAtLeastOneRef() const = 0;

protected:
    virtual ~CefBaseRefCounted() = default;
};

// Holds one reference to a reference-counted object.
template <class T> class scoped_refptr {
public:
    scoped_refptr() = default;
    scoped_refptr(std::nullptr_t) {}
    scoped_refptr(T* p) : ptr_(p) {
        if (ptr_)
            ptr_->AddRef();
    }
    scoped_refptr(const scoped_refptr& other) : scoped_refptr(other.ptr_) {}
    scoped_refptr(scoped_refptr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    template <class U> scoped_refptr(const scoped_refptr<U>& other) : scoped_refptr(other.get()) {}
    template <class U> scoped_refptr(scoped_refptr<U>&& other) noexcept : ptr_(other.release()) {}
    ~scoped_refptr() {
        if (ptr_)
            ptr_->Release();
    }

    scoped_refptr& operator=(scoped_refptr other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

    void reset() { scoped_refptr().swap(*this); }
    void swap(scoped_refptr& other) noexcept { std::swap(ptr_, other.ptr_); }
    // Hands the reference to the caller, who must Release it.
    [[nodiscard]] T* release() { return std::exchange(ptr_, nullptr); }

private:
    T* ptr_ = nullptr;
};

template <class T, class U> bool operator==(const scoped_refptr<T>& a, const scoped_refptr<U>& b) {
    return a.get() == b.get();
}
template <class T, class U> bool operator!=(const scoped_refptr<T>& a, const scoped_refptr<U>& b) {
    return a.get() != b.get();
}
template <class T> bool operator==(const scoped_refptr<T>& a, std::nullptr_t) {
    return !a;
}
template <class T> bool operator!=(const scoped_refptr<T>& a, std::nullptr_t) {
    return static_cast<bool>(a);
}
template <class T> bool operator==(std::nullptr_t, const scoped_refptr<T>& b) {
    return !b;
}
template <class T> bool operator!=(std::nullptr_t, const scoped_refptr<T>& b) {
    return static_cast<bool>(b);
}
