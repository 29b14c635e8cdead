/*
 * Gives each VorpaObject an id and a registry record from construction to destruction, and keeps a
 * readable full name. VorpaObjectInfo is the record: the object's address, its class and short
 * names, a destroyed flag, and a full name rebuilt after each change. VorpaObject's constructors
 * register with VorpaObjectRegistry, which assigns the id and copies the record into our_info.
 * Renames go through Reregister so that the registry's name index and the object's copy stay in
 * step, and the destructor unregisters. Descriptions write the full name to a std::ostream or
 * through a log guard.
 */
#include "Vorpa/Object.hpp"

#include "Vorpa/Logging.hpp"
#include "Vorpa/ObjectRegistry.hpp"

#include <sstream>
#include <utility>

VorpaObjectInfo::VorpaObjectInfo(VorpaObject* pobject, std::string objclass, std::string objname)
    : object(pobject), classname(std::move(objclass)), shortname(std::move(objname))
{
    ResetFullName();
}

VorpaObjectInfo::~VorpaObjectInfo() = default;

void VorpaObjectInfo::SetObject(VorpaObject* pobject)
{
    VORPA_ASSERT(pobject);
    object = VorpaObjectAddress(pobject);
    ResetFullName();
}

void VorpaObjectInfo::SetInfo(VorpaObject* pobject, std::string objname)
{
    VORPA_ASSERT(pobject);
    object = VorpaObjectAddress(pobject);
    shortname = std::move(objname);
    ResetFullName();
}

void VorpaObjectInfo::SetClassName(std::string objclass)
{
    classname = std::move(objclass);
    ResetFullName();
}

void VorpaObjectInfo::SetShortName(std::string objname)
{
    shortname = std::move(objname);
    ResetFullName();
}

void VorpaObjectInfo::SetDestroyedFlag()
{
    destroyed = true;
    ResetFullName();
}

void VorpaObjectInfo::ResetFullName()
{
    // A record with no object keeps whatever full name it had.
    const VorpaObject* const pobject = object.Get();
    if (pobject == nullptr) {
        return;
    }
    // For example, class "Widget", short name "main" and id 7 give "Widget main : (EID    7 at 0x"
    // followed by the address and ")". After destruction, EID becomes XXX.
    fullname = StringPrintF("%s %s : (%s %4d at 0x%p)", classname.c_str(), shortname.c_str(),
                            destroyed ? "XXX" : "EID", static_cast<int>(pobject->GetVorpaId()),
                            static_cast<const void*>(pobject));
}

VorpaObject::VorpaObject(std::string objclass, std::string objname, bool log)
    : log_registration(log)
{
    Register(objclass, objname);
}

// The copy gets a new id of its own, and its short name now appears twice in the registry's name
// index.
VorpaObject::VorpaObject(const VorpaObject& rhs)
    : log_registration(rhs.log_registration)
{
    VorpaWarn() << "WARNING : VorpaObject copy constructor called. RHS Object name will be duplicated." << std::endl;
    Register(rhs.ClassName(), rhs.ShortName());
}

VorpaObject& VorpaObject::operator=(const VorpaObject& rhs)
{
    VORPA_DEBUG(VorpaInfo() << StringPrintF("VorpaObject assignment operator called with lhs = %p and rhs = %p",
                                            static_cast<void*>(this), static_cast<const void*>(&rhs))
                            << std::endl;)
    (void)rhs;
    // Assignment keeps the left side's id and names.
    return *this;
}

VorpaObject::~VorpaObject()
{
    Unregister();
}

void VorpaObject::Register(const std::string& objclass, const std::string& objname)
{
    // Make the log first, so that its mutex and the registry's keep the
    // first ids (registry mutex 0, log mutex 1) whatever the first object is.
    if (log_registration) {
        GetVorpaLogger();
    }
    VorpaObjectRegistry::Instance()->Register(this, objclass, objname);
}

void VorpaObject::Unregister()
{
    VorpaObjectRegistry::Instance()->Unregister(id);
}

void VorpaObject::SetShortName(std::string objname)
{
    // The current class name is passed back so that only the short name changes.
    VorpaObjectRegistry::Instance()->Reregister(this, our_info.ClassName(), objname);
}

void VorpaObject::SetClassName(std::string objclass)
{
    VorpaObjectRegistry::Instance()->Reregister(this, objclass, our_info.ShortName());
}

std::ostream& VorpaObject::DescribeTo(std::ostream& os, Indenter indent) const
{
    return os << indent << FullName() << std::endl;
}

VorpaLogGuard& VorpaObject::DescribeTo(VorpaLogGuard&& guard, Indenter indent) const
{
    std::ostringstream description;
    // Built as one string first, so the whole description goes through the guard in a single
    // write.
    DescribeTo(description, indent);
    return guard << description.str();
}

std::ostream& operator<<(std::ostream& os, const VorpaObject& object)
{
    return object.DescribeTo(os, Indenter());
}
