/*
 * Gives raw pointers shared ownership whose deleter frees the object only when the handle was
 * built with delete_me true, so one handle type holds both owned and borrowed objects. HeapObject
 * makes an owning handle. PointerManager keeps a vector of handles with no two at the same
 * address. Dropping an entry releases only that list's reference, so the object is deleted when no
 * other copy remains and its handle owns it.
 */
#ifndef VORPA_SHAREDOBJECT_HPP
#define VORPA_SHAREDOBJECT_HPP

// Owning handles and the duplicate-free list in which the system keeps what
// its factories create. A handle deletes its object only when it was made to.

#include <algorithm>
#include <memory>
#include <vector>

template <class T>
class DELETER {
public:
    DELETER() = default;
    explicit DELETER(bool destroy_when_done) : deleteme(destroy_when_done) {}

    void operator()(T* p) const
    {
        if (deleteme && p) {
            delete p;
        }
    }

    // Defaults to false, so a default-built deleter never frees, and a null pointer is skipped
    // either way.
    bool deleteme = false;
};

template <class T>
class SHAREDOBJECT {
public:
    SHAREDOBJECT() = default;
    SHAREDOBJECT(T* t, bool delete_me) : sptr(t, DELETER<T>(delete_me)) {}
    SHAREDOBJECT(const SHAREDOBJECT&) = default;
    SHAREDOBJECT(SHAREDOBJECT&&) noexcept = default;
    SHAREDOBJECT& operator=(const SHAREDOBJECT&) = default;
    SHAREDOBJECT& operator=(SHAREDOBJECT&&) noexcept = default;
    ~SHAREDOBJECT() = default;

    T* get() { return sptr.get(); }
    const T* get() const { return sptr.get(); }
    std::shared_ptr<T> ptr() const { return sptr; }
    void reset() { sptr.reset(); }
    operator T*() const { return sptr.get(); }
    T* operator->() const { return sptr.get(); }
    T& operator*() const { return *sptr; }
    explicit operator bool() const { return static_cast<bool>(sptr); }

private:
    std::shared_ptr<T> sptr;
};

template <class T>
SHAREDOBJECT<T> HeapObject(T* p)
{
    return SHAREDOBJECT<T>(p, true);
}

template <class T>
class PointerManager {
public:
    typedef SHAREDOBJECT<T> PTYPE;
    typedef std::vector<PTYPE> PTRLIST;

    PointerManager() = default;
    PointerManager(const PointerManager&) = delete;
    PointerManager& operator=(const PointerManager&) = delete;
    ~PointerManager() { RemoveAll(); }

    PTYPE Add(PTYPE p)
    {
        // When the address is already listed, the new handle is not stored; the argument, not the
        // listed handle, is returned, and its own delete flag still governs.
        if (GetListIterator(p.get()) == ptrs.end()) {
            ptrs.push_back(p);
        }
        return p;
    }

    void Remove(T* p)
    {
        const auto it = GetListIterator(p);
        if (it != ptrs.end()) {
            // The object dies once the list is whole again, in case its
            // destructor reaches this list.
            PTYPE removed = std::move(*it);
            ptrs.erase(it);
        }
    }

    // Newest first.
    void RemoveAll()
    {
        while (!ptrs.empty()) {
            // Moving the handle out before pop_back keeps the same rule as Remove: the object dies
            // after the vector is consistent.
            PTYPE removed = std::move(ptrs.back());
            ptrs.pop_back();
        }
    }

    const PTRLIST& List() const { return ptrs; }

private:
    typename PTRLIST::iterator GetListIterator(T* p)
    {
        // Linear search by address, so Add and Remove cost O(n).
        return std::find_if(ptrs.begin(), ptrs.end(), [p](const PTYPE& held) { return held.get() == p; });
    }

    PTRLIST ptrs;
};

#endif // VORPA_SHAREDOBJECT_HPP
