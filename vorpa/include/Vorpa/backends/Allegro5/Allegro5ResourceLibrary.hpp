#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5RESOURCELIBRARY_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5RESOURCELIBRARY_HPP

// The resource library of the Allegro 5 backend: the extensions it can load
// for each type of resource. One lives at a time in a process: a second one
// while the first lives raises VorpaException "Allegro5ResourceLibrary
// reports multiple creation"; once the first is gone a new one may be made.
// Extensions compare without regard to case, as the users of this platform
// expect ("X.PNG" is an image).

#include "Vorpa/ResourceLibrary.hpp"

#include <atomic>
#include <set>
#include <string>

class Allegro5ResourceLibrary : public ResourceLibrary {
public:
    Allegro5ResourceLibrary();
    ~Allegro5ResourceLibrary() override;

    // Lower case, without the dot; RT_UNKNOWN lists every extension of the
    // other types, and a value outside the types lists none.
    std::set<std::string> GetSupportedTypes(RESOURCE_TYPE type) const override;
    RESOURCE_TYPE DeduceResourceType(const std::string& ext) const override;

private:
    static std::atomic<Allegro5ResourceLibrary*> me;
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5RESOURCELIBRARY_HPP
