#pragma once

#include <utility>

#include "editor/toolkit/types.h"

// Reference-counted base of every toolkit object, and the smart pointer that holds one.
namespace VSTGUI
{

class CBaseObject
{
public:
    CBaseObject() = default;
    // A copy is a new object: it starts with its own single reference.
    CBaseObject(const CBaseObject&) : nbReference(1) {}
    CBaseObject& operator=(const CBaseObject&) { return *this; }
    virtual ~CBaseObject() = default;

    void remember() { ++nbReference; }
    // Gives up one reference; the last one deletes the object.
    void forget();
    int32 getNbReference() const { return nbReference; }

    virtual CMessageResult notify(CBaseObject* sender, IdStringPtr message);

private:
    int32 nbReference = 1;
};

template <class T>
class SharedPointer
{
public:
    SharedPointer() = default;
    // Takes a reference of its own on the object.
    SharedPointer(T* object) : ptr(object)
    {
        if (ptr)
            ptr->remember();
    }
    SharedPointer(const SharedPointer& other) : SharedPointer(other.ptr) {}
    SharedPointer(SharedPointer&& other) noexcept : ptr(std::exchange(other.ptr, nullptr)) {}
    template <class U>
    SharedPointer(const SharedPointer<U>& other) : SharedPointer(other.get())
    {
    }
    ~SharedPointer()
    {
        if (ptr)
            ptr->forget();
    }

    SharedPointer& operator=(const SharedPointer& other) { return *this = other.ptr; }
    SharedPointer& operator=(SharedPointer&& other) noexcept
    {
        if (this != &other)
        {
            SharedPointer old(std::move(*this));
            ptr = std::exchange(other.ptr, nullptr);
        }
        return *this;
    }
    SharedPointer& operator=(T* object)
    {
        if (object)
            object->remember();
        if (ptr)
            ptr->forget();
        ptr = object;
        return *this;
    }

    // Adopts a reference the caller already holds (as from `new`).
    static SharedPointer adopt(T* object)
    {
        SharedPointer result;
        result.ptr = object;
        return result;
    }

    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    operator T*() const { return ptr; }

private:
    T* ptr = nullptr;
};

// The new object's first reference belongs to the pointer.
template <class T, class... Args>
SharedPointer<T> makeOwned(Args&&... args)
{
    return SharedPointer<T>::adopt(new T(std::forward<Args>(args)...));
}

} // namespace VSTGUI
