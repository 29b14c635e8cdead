/*
 * Keeps resources by id in resmap and, per resource type, the file extensions it supports in
 * typemap; a miss in either gives an empty result rather than failing.
 */
#include "Vorpa/ResourceLibrary.hpp"

#include <atomic>

ResourceBase::ResourceBase(RESOURCE_TYPE type) : rtype(type)
{
}

ResourceBase::~ResourceBase() = default;

ResourceLibrary::~ResourceLibrary()
{
    FreeResources();
    typemap.clear();
}

void ResourceLibrary::FreeResources()
{
    // The resources die once the map is empty, in case one of them looks
    // into the library as it goes.
    RESMAP dropped;
    dropped.swap(resmap);
}

std::set<std::string> ResourceLibrary::GetSupportedTypes(RESOURCE_TYPE rt) const
{
    const auto found = typemap.find(rt);
    return found == typemap.end() ? std::set<std::string>() : found->second;
}

RESOURCE_TYPE ResourceLibrary::DeduceResourceType(const std::string& ext) const
{
    // Types are scanned in enum order, so an extension listed under two types resolves to the
    // first.
    for (int rt = RT_IMAGE; rt <= RT_TEXTFILE; ++rt) {
        const RESOURCE_TYPE type = static_cast<RESOURCE_TYPE>(rt);
        if (GetSupportedTypes(type).count(ext) != 0) {
            return type;
        }
    }
    return RT_UNKNOWN;
}

SHAREDOBJECT<ResourceBase> ResourceLibrary::GetResource(RESOURCEID rid) const
{
    const auto found = resmap.find(rid);
    return found == resmap.end() ? SHAREDOBJECT<ResourceBase>() : found->second;
}

RESOURCEID NextRid()
{
    static std::atomic<RESOURCEID> next{0};
    // fetch_add returns the value before the increment, so ids start at 0 and concurrent callers
    // get distinct ones.
    return next.fetch_add(1);
}
