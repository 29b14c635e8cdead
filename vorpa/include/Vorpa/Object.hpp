#ifndef VORPA_OBJECT_HPP
#define VORPA_OBJECT_HPP

// Every named object of the library derives from VorpaObject: constructing one
// registers it with the process-wide object registry, which hands it an id and
// keeps a record of its names for the rest of the process.

#include "Vorpa/StringWork.hpp"

#include <cstdint>
#include <ostream>
#include <string>

typedef std::uint32_t VORPA_ID;
constexpr VORPA_ID VORPA_ID_INVALID = 0xFFFFFFFFu;

class VorpaObject;
class VorpaLogGuard;

// An object's address as the registry keeps it, for the rest of the process:
// in a form that is no pointer to the object. A leak checker finds what a
// process still reaches by the pointers in its memory; the registry's own
// records must not reach every object that nobody freed.
class VorpaObjectAddress {
public:
    VorpaObjectAddress() = default;
    explicit VorpaObjectAddress(const VorpaObject* object) : hidden(~reinterpret_cast<std::uintptr_t>(object)) {}

    VorpaObject* Get() const { return reinterpret_cast<VorpaObject*>(~hidden); }
    bool operator<(const VorpaObjectAddress& rhs) const { return hidden < rhs.hidden; }

private:
    std::uintptr_t hidden = ~std::uintptr_t{0};
};

// The registry's record of one object.
class VorpaObjectInfo {
public:
    VorpaObjectInfo() = default;
    VorpaObjectInfo(VorpaObject* pobject, std::string objclass, std::string objname);
    VorpaObjectInfo(const VorpaObjectInfo&) = default;
    VorpaObjectInfo& operator=(const VorpaObjectInfo&) = default;
    ~VorpaObjectInfo();

    void SetObject(VorpaObject* pobject);
    void SetInfo(VorpaObject* pobject, std::string objname);
    void SetClassName(std::string objclass);
    void SetShortName(std::string objname);
    void SetDestroyedFlag();

    VorpaObject* GetObject() const { return object.Get(); }
    bool IsDestroyed() const { return destroyed; }
    const char* ShortName() const { return shortname.c_str(); }
    const char* ClassName() const { return classname.c_str(); }
    const char* FullName() const { return fullname.c_str(); }

private:
    // Reads the id through the object, so it runs only while the object exists.
    void ResetFullName();

    VorpaObjectAddress object;
    bool destroyed = false;
    std::string classname;
    std::string shortname;
    std::string fullname;
};

class VorpaObject {
public:
    VorpaObject(std::string objclass, std::string objname, bool log);
    VorpaObject(const VorpaObject& rhs);
    VorpaObject& operator=(const VorpaObject& rhs); // keeps this object's id and names
    virtual ~VorpaObject();

    virtual std::ostream& DescribeTo(std::ostream& os, Indenter indent = Indenter()) const;
    // The same description, written as part of an open log statement.
    VorpaLogGuard& DescribeTo(VorpaLogGuard&& guard, Indenter indent = Indenter()) const;

    const char* ShortName() const { return our_info.ShortName(); }
    const char* ClassName() const { return our_info.ClassName(); }
    const char* FullName() const { return our_info.FullName(); }
    VorpaObjectInfo Info() const { return our_info; }
    VORPA_ID GetVorpaId() const { return id; }
    bool LogsRegistration() const { return log_registration; }

    void SetShortName(std::string objname);
    void SetClassName(std::string objclass);

private:
    friend class VorpaObjectRegistry;

    void Register(const std::string& objclass, const std::string& objname);
    void Unregister();

    VORPA_ID id = VORPA_ID_INVALID;
    bool log_registration = false;
    VorpaObjectInfo our_info;
};

std::ostream& operator<<(std::ostream& os, const VorpaObject& object);

#endif // VORPA_OBJECT_HPP
