/*
 * Keeps one process-wide table of every VorpaObject registered, indexed by id, plus a map from
 * address to id for live objects and a multimap from short name to id. Ids come in order from
 * next_id and each record sits at pinfo[id - start_id]. Records are never removed: destruction
 * only marks them. Table access goes through HoldRegistry. Log text is written after the hold is
 * released, and the log is made before locking wherever an assertion might need it. Instance()
 * builds the registry on first use behind an atomic pointer and a recursive creation lock.
 */
#include "Vorpa/ObjectRegistry.hpp"

#include "Vorpa/Logging.hpp"
#include "Vorpa/Mutexes.hpp"

#include <mutex>
#include <sstream>

// Published only after Create has finished, so the lock-free path in Instance() never returns a
// half-built registry.
std::atomic<VorpaObjectRegistry*> VorpaObjectRegistry::registry{nullptr};

namespace {

// Creation of the registry registers the registry's own mutex, which asks for
// the registry again on the same thread: that call gets the half-built one.
// Other threads wait here until it is complete.
std::recursive_mutex& CreationLock()
{
    static auto* lock = new std::recursive_mutex();
    return *lock;
}

// Read and written only under CreationLock. It is set before Create runs, so the re-entrant call
// on the same thread finds it.
VorpaObjectRegistry* half_built = nullptr;

// An id outside the handed-out range: the debug configuration raises (which
// ends the program), the release configuration reports it and goes on.
void ReportOutOfRange(const std::string& text)
{
#ifdef DEBUG
    throw VorpaException(text);
#else
    VorpaError() << text << std::endl;
#endif
}

} // namespace

VorpaObjectRegistry* VorpaObjectRegistry::Instance()
{
    // Fast path once the registry is published: no lock is taken.
    if (VorpaObjectRegistry* r = registry.load(std::memory_order_acquire)) {
        return r;
    }
    std::lock_guard<std::recursive_mutex> guard(CreationLock());
    // The nested call made during Create sees half_built set and returns it without building a
    // second registry.
    if (half_built == nullptr) {
        half_built = new VorpaObjectRegistry();
        half_built->Create();
        registry.store(half_built, std::memory_order_release);
    }
    return half_built;
}

VorpaObjectRegistry::~VorpaObjectRegistry()
{
    Destroy();
}

void VorpaObjectRegistry::Create()
{
    Destroy();
    if (!registry_mutex) {
        // Registers itself while registry_mutex is still null: unlocked.
        auto mutex = std::make_unique<CXX11Mutex>("VorpaObjectRegistry::registry_mutex", false);
        mutex->Create(false, false);
        // Moved in only after Create, so this mutex's own registration ran with registry_mutex
        // still null.
        registry_mutex = std::move(mutex);
        VORPA_ASSERT(registry_mutex->Valid());
    }
}

void VorpaObjectRegistry::Destroy()
{
    // Clearing everything and setting start_id to stop_id puts every earlier id out of range. For
    // example, after ids 0 to 9, start and stop are both 10, and the next id, 10, goes to
    // pinfo[0].
    registry_mutex.reset();
    pinfo.clear();
    paddressmap.clear();
    pnamemap.clear();
    start_id = stop_id;
}

VorpaMutexLock VorpaObjectRegistry::HoldRegistry(const char* callfunc)
{
    // NOT_A_THREAD makes the mutex track state only, with no owner or count, and a null
    // registry_mutex gives a holder that does nothing.
    return VorpaMutexLock(NOT_A_THREAD, registry_mutex.get(), callfunc);
}

std::string VorpaObjectRegistry::CheckIdRange(VORPA_ID eid) const
{
    // An empty result means the id is in range; for the range [0,5), id 5 gives the message.
    if (start_id <= eid && eid < stop_id) {
        return std::string();
    }
    return StringPrintF("VorpaObjectRegistry::CheckIdRange : VORPA_ID %d out of range [%d,%d)", static_cast<int>(eid),
                        static_cast<int>(start_id), static_cast<int>(stop_id));
}

void VorpaObjectRegistry::RemoveNameEntry(VORPA_ID eid)
{
    // Looks the entry up by the record's current short name, so it must run before the record is
    // renamed, as Reregister does.
    const std::string name = pinfo[eid - start_id].ShortName();
    // Only the entry with this id is erased; other objects with the same name keep theirs.
    auto range = pnamemap.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == eid) {
            pnamemap.erase(it);
            return;
        }
    }
}

void VorpaObjectRegistry::Register(VorpaObject* object, const std::string& objclass, const std::string& objname)
{
    VORPA_ASSERT(object);
    std::string creation_line;
    {
        VorpaMutexLock hold = HoldRegistry(VORPA__FUNC);
        // The id is assigned under the lock, so ids are unique and increasing.
        const VORPA_ID eid = next_id++;
        object->id = eid;
        if (object->log_registration) {
            // The text is built under the lock but written after it is released, since writing
            // takes the log's lock.
            creation_line = StringPrintF("Creating %s object '%s' at %p with eid %d\n", objclass.c_str(),
                                         objname.c_str(), static_cast<void*>(object), static_cast<int>(eid));
        }
        stop_id = eid + 1;
        // The record's index must match its id. For example, with start_id 0, the third object
        // gets id 2 when pinfo holds 2 records.
        VORPA_ASSERT(pinfo.size() == eid - start_id);
        pinfo.emplace_back(object, objclass, objname);
        object->our_info = pinfo.back();
        paddressmap[VorpaObjectAddress(object)] = eid;
        // A multimap places an equal key after the existing ones, so objects with the same name
        // stay in registration order.
        pnamemap.emplace(objname, eid);
    }
    if (!creation_line.empty()) {
        VorpaPrefix("VORPA_CREATE   : ") << creation_line << std::endl;
    }
}

void VorpaObjectRegistry::Reregister(VorpaObject* object, const std::string& objclass, const std::string& objname)
{
    const VORPA_ID eid = object->id;
    GetVorpaLogger(); // a failed assertion under the lock must not have to make the log
    std::string out_of_range;
    {
        VorpaMutexLock hold = HoldRegistry(VORPA__FUNC);
        out_of_range = CheckIdRange(eid);
        if (out_of_range.empty()) {
            RemoveNameEntry(eid);
            pnamemap.emplace(objname, eid);
            VorpaObjectInfo& record = pinfo[eid - start_id];
            VORPA_ASSERT(record.GetObject() == object);
            record.SetShortName(objname);
            record.SetClassName(objclass);
            // The object's copy of its record is refreshed so that it matches the registry.
            object->our_info = record;
        }
    }
    if (!out_of_range.empty()) {
        ReportOutOfRange(out_of_range);
    }
}

void VorpaObjectRegistry::Unregister(VORPA_ID eid)
{
    VORPA_ASSERT(eid != VORPA_ID_INVALID);
    GetVorpaLogger(); // a failed assertion under the lock must not have to make the log
    VorpaMutexLock hold = HoldRegistry(VORPA__FUNC);
    const std::string out_of_range = CheckIdRange(eid);
    if (!out_of_range.empty()) {
        // Released before reporting, because the report either writes to the log or throws.
        hold.Unlock();
        ReportOutOfRange(out_of_range);
        return;
    }
    RemoveNameEntry(eid);
    // Copied before the destroyed flag is set, so the destruction line shows the full name as it
    // was, with EID.
    const VorpaObjectInfo eoi = pinfo[eid - start_id]; // as it stands before this destruction
    if (eoi.IsDestroyed()) {
        hold.Unlock();
        VorpaError() << StringPrintF("Double destruction of vorpa object '%s' detected.", eoi.FullName()) << std::endl;
        VORPA_ASSERT(!eoi.IsDestroyed());
        return;
    }
    const bool log_destruction = eoi.GetObject()->log_registration;
    auto mit = paddressmap.find(VorpaObjectAddress(eoi.GetObject()));
    VORPA_ASSERT(mit != paddressmap.end());
    if (mit != paddressmap.end()) {
        paddressmap.erase(mit);
    }
    // The record stays in place and is only marked, so its full name now shows XXX and id lookups
    // keep working.
    pinfo[eid - start_id].SetDestroyedFlag();
    ++destruct_count;
    hold.Unlock();
    if (log_destruction) {
        VorpaPrefix("VORPA_DESTROY  : ") << StringPrintF("Destroying vorpa object %s", eoi.FullName()) << std::endl;
    }
}

bool VorpaObjectRegistry::Lookup(VORPA_ID eid, VorpaObjectInfo& out)
{
    std::string out_of_range;
    {
        VorpaMutexLock hold = HoldRegistry(VORPA__FUNC);
        out_of_range = CheckIdRange(eid);
        // On an out-of-range id, out is left untouched.
        if (out_of_range.empty()) {
            out = pinfo[eid - start_id];
        }
    }
    if (!out_of_range.empty()) {
        ReportOutOfRange(out_of_range);
        return false;
    }
    return true;
}

VorpaObjectInfo VorpaObjectRegistry::Info(VORPA_ID eid)
{
    VorpaObjectInfo info;
    // For an out-of-range id this returns a default record.
    Lookup(eid, info);
    return info;
}

bool VorpaObjectRegistry::Destroyed(VORPA_ID eid)
{
    VorpaObjectInfo info;
    // An out-of-range id counts as destroyed.
    return !Lookup(eid, info) || info.IsDestroyed();
}

bool VorpaObjectRegistry::Valid(VORPA_ID eid)
{
    return !Destroyed(eid);
}

std::string VorpaObjectRegistry::ShortName(VORPA_ID eid)
{
    return Info(eid).ShortName();
}

std::string VorpaObjectRegistry::ClassName(VORPA_ID eid)
{
    return Info(eid).ClassName();
}

std::string VorpaObjectRegistry::FullName(VORPA_ID eid)
{
    return Info(eid).FullName();
}

VorpaObject* VorpaObjectRegistry::Object(VORPA_ID eid)
{
    return Info(eid).GetObject();
}

bool VorpaObjectRegistry::LookupByAddress(const VorpaObject* object, VorpaObjectInfo& out)
{
    VorpaMutexLock hold = HoldRegistry(VORPA__FUNC);
    // Unregister erases addresses, so only objects not yet destroyed are found. An object built
    // later at the same address maps to its own id.
    auto it = paddressmap.find(VorpaObjectAddress(object));
    const bool found = it != paddressmap.end();
    if (found) {
        out = pinfo[it->second - start_id];
    }
    return found;
}

VorpaObjectInfo VorpaObjectRegistry::FindInfoByAddress(const VorpaObject* object)
{
    VorpaObjectInfo info;
    if (!LookupByAddress(object, info)) {
        // Throws both for unknown addresses and for objects already destroyed.
        throw VorpaException(StringPrintF("VorpaObjectRegistry::FindInfoByAddress : Could not find info for object %p",
                                          static_cast<const void*>(object)));
    }
    return info;
}

bool VorpaObjectRegistry::Destroyed(const VorpaObject* object)
{
    return !Valid(object);
}

bool VorpaObjectRegistry::Valid(const VorpaObject* object)
{
    VorpaObjectInfo info;
    return LookupByAddress(object, info) && !info.IsDestroyed();
}

std::string VorpaObjectRegistry::ShortName(const VorpaObject* object)
{
    return FindInfoByAddress(object).ShortName();
}

std::string VorpaObjectRegistry::FullName(const VorpaObject* object)
{
    return FindInfoByAddress(object).FullName();
}

unsigned int VorpaObjectRegistry::TotalObjectCount()
{
    VorpaMutexLock hold = HoldRegistry(VORPA__FUNC);
    return static_cast<unsigned int>(pinfo.size());
}

unsigned int VorpaObjectRegistry::LiveObjectCount()
{
    VorpaMutexLock hold = HoldRegistry(VORPA__FUNC);
    // For example, 10 registered and 3 destroyed gives 7.
    return static_cast<unsigned int>(pinfo.size()) - static_cast<unsigned int>(destruct_count);
}

VORPA_ID VorpaObjectRegistry::CurrentId()
{
    VorpaMutexLock hold = HoldRegistry(VORPA__FUNC);
    // The id the next registration will receive.
    return next_id;
}

std::vector<VorpaObject*> VorpaObjectRegistry::GetObjectsByName(const std::string& objname)
{
    std::vector<VorpaObject*> objects;
    VorpaMutexLock hold = HoldRegistry(VORPA__FUNC);
    // Destroyed objects have left the name index, so the results are live objects in registration
    // order.
    auto range = pnamemap.equal_range(objname);
    for (auto it = range.first; it != range.second; ++it) {
        objects.push_back(pinfo[it->second - start_id].GetObject());
    }
    return objects;
}

VorpaObject* VorpaObjectRegistry::GetFirstObjectByName(const std::string& objname)
{
    VorpaObject* first = nullptr;
    VorpaMutexLock hold = HoldRegistry(VORPA__FUNC);
    // The earliest of equal names: find() may give any of them.
    auto it = pnamemap.lower_bound(objname);
    if (it != pnamemap.end() && it->first == objname) {
        first = pinfo[it->second - start_id].GetObject();
    }
    return first;
}

unsigned int VorpaObjectRegistry::GetNameCount(const std::string& objname)
{
    VorpaMutexLock hold = HoldRegistry(VORPA__FUNC);
    return static_cast<unsigned int>(pnamemap.count(objname));
}

EOBINFO VorpaObjectRegistry::GetRegistryCopy()
{
    VorpaMutexLock hold = HoldRegistry(VORPA__FUNC);
    // Returns a copy, so the output loops below write to the log without holding the registry.
    return pinfo;
}

void VorpaObjectRegistry::OutputAllObjectsBrief()
{
    for (const VorpaObjectInfo& info : GetRegistryCopy()) {
        VorpaInfo() << info.FullName() << std::endl;
    }
}

void VorpaObjectRegistry::OutputLiveObjectsBrief()
{
    for (const VorpaObjectInfo& info : GetRegistryCopy()) {
        if (!info.IsDestroyed()) {
            VorpaInfo() << info.FullName() << std::endl;
        }
    }
}

void VorpaObjectRegistry::OutputLiveObjectsFull()
{
    for (const VorpaObjectInfo& info : GetRegistryCopy()) {
        if (!info.IsDestroyed()) {
            // Described before the statement opens: a description may read
            // the registry, which a statement must not hold the log's lock for.
            std::ostringstream description;
            info.GetObject()->DescribeTo(description, Indenter(1, 3));
            // Three separate statements: another thread's guarded text may appear between these
            // lines.
            VorpaInfo() << info.FullName() << " {" << std::endl;
            VorpaInfo() << description.str();
            VorpaInfo() << "}" << std::endl;
        }
    }
}

// Free functions that pass each call to the process-wide registry.
VORPA_ID CurrentId() { return VorpaObjectRegistry::Instance()->CurrentId(); }
unsigned int TotalObjectCount() { return VorpaObjectRegistry::Instance()->TotalObjectCount(); }
unsigned int LiveObjectCount() { return VorpaObjectRegistry::Instance()->LiveObjectCount(); }
void OutputLiveObjectsBrief() { VorpaObjectRegistry::Instance()->OutputLiveObjectsBrief(); }
void OutputLiveObjectsFull() { VorpaObjectRegistry::Instance()->OutputLiveObjectsFull(); }

std::vector<VorpaObject*> GetObjectsByName(const std::string& objname)
{
    return VorpaObjectRegistry::Instance()->GetObjectsByName(objname);
}

VorpaObject* GetFirstObjectByName(const std::string& objname)
{
    return VorpaObjectRegistry::Instance()->GetFirstObjectByName(objname);
}

unsigned int GetNameCount(const std::string& objname) { return VorpaObjectRegistry::Instance()->GetNameCount(objname); }
VorpaObject* GetObjectById(VORPA_ID eid) { return VorpaObjectRegistry::Instance()->Object(eid); }
bool GetValidById(VORPA_ID eid) { return VorpaObjectRegistry::Instance()->Valid(eid); }
std::string GetShortNameById(VORPA_ID eid) { return VorpaObjectRegistry::Instance()->ShortName(eid); }
std::string GetClassNameById(VORPA_ID eid) { return VorpaObjectRegistry::Instance()->ClassName(eid); }
std::string GetFullNameById(VORPA_ID eid) { return VorpaObjectRegistry::Instance()->FullName(eid); }
VorpaObjectInfo InfoById(VORPA_ID eid) { return VorpaObjectRegistry::Instance()->Info(eid); }
bool GetValidByAddress(const VorpaObject* object) { return VorpaObjectRegistry::Instance()->Valid(object); }

std::string GetShortNameByAddress(const VorpaObject* object)
{
    return VorpaObjectRegistry::Instance()->ShortName(object);
}

std::string GetFullNameByAddress(const VorpaObject* object)
{
    return VorpaObjectRegistry::Instance()->FullName(object);
}
