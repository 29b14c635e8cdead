#ifndef VORPA_RESOURCELIBRARY_HPP
#define VORPA_RESOURCELIBRARY_HPP

// Resources by id, as a backend keeps them. The system makes the library on
// first request and deletes it at shutdown.

class ResourceLibrary {
public:
    ResourceLibrary() = default;
    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;
    virtual ~ResourceLibrary() = default;
};

#endif // VORPA_RESOURCELIBRARY_HPP
