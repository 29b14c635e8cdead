#ifndef VORPA_RESOURCELIBRARY_HPP
#define VORPA_RESOURCELIBRARY_HPP

// The catalogue of loaded resources by id, and of the file extensions that
// can be loaded for each kind of resource. The system makes the library on
// first request and deletes it at shutdown; a backend says which extensions
// it supports.

#include "Vorpa/File.hpp"
#include "Vorpa/SharedObject.hpp"

#include <map>
#include <set>
#include <string>

typedef unsigned int RESOURCEID;

inline constexpr RESOURCEID BADRESOURCEID = ~0u;

enum RESOURCE_TYPE {
    RT_UNKNOWN = 0,
    RT_IMAGE = 1,
    RT_FONT = 2,
    RT_AUDIO = 3,
    RT_VIDEO = 4,
    RT_ARCHIVE = 5,
    RT_BINFILE = 6,
    RT_TEXTFILE = 7,
    NUM_RT_TYPES = 8
};

// The interface a resource implements. Resources are not copied.
class ResourceBase {
public:
    virtual ~ResourceBase();

    RESOURCEID RID() const { return rid; }
    RESOURCE_TYPE RType() const { return rtype; }

    virtual bool LoadFromFile(const FilePath& path) = 0;
    virtual bool LoadFromMemory(const MemFile& file) = 0;
    virtual bool Loaded() const = 0;

protected:
    // The id stays BADRESOURCEID until its owner gives it one.
    explicit ResourceBase(RESOURCE_TYPE type);
    ResourceBase(const ResourceBase&) = default;
    ResourceBase& operator=(const ResourceBase&) = default;

    RESOURCEID rid = BADRESOURCEID;
    RESOURCE_TYPE rtype = RT_UNKNOWN;
};

typedef std::map<RESOURCEID, SHAREDOBJECT<ResourceBase>> RESMAP;
typedef std::map<RESOURCE_TYPE, std::set<std::string>> TYPEMAP;

class ResourceLibrary {
public:
    ResourceLibrary() = default;
    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;
    virtual ~ResourceLibrary();

    // Drops the library's shares; a resource lives on while others share it.
    void FreeResources();

    // The extensions (without the dot) supported for the type. A backend
    // answers with its own lists, and DeduceResourceType asks through here,
    // so the backend's lists are the ones that count.
    virtual std::set<std::string> GetSupportedTypes(RESOURCE_TYPE rt) const;

    // The lowest-numbered type from RT_IMAGE to RT_TEXTFILE that lists the
    // extension exactly (case matters); RT_UNKNOWN when none does. A backend
    // may compare in the way its platform's users expect.
    virtual RESOURCE_TYPE DeduceResourceType(const std::string& ext) const;

    // Empty when no resource has the id.
    SHAREDOBJECT<ResourceBase> GetResource(RESOURCEID rid) const;

protected:
    RESMAP resmap;
    TYPEMAP typemap;
};

// Fresh ids for the whole process: 0, 1, 2, ...
RESOURCEID NextRid();

#endif // VORPA_RESOURCELIBRARY_HPP
