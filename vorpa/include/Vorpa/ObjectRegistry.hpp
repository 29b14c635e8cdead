#ifndef VORPA_OBJECTREGISTRY_HPP
#define VORPA_OBJECTREGISTRY_HPP

// The process-wide registry of library objects by id, address and short name.
// It keeps the record of every id it handed out, also after the object is gone.
//
// The registry writes its creation, destruction and double-destruction lines
// after releasing its lock: a log statement holds the log's lock while its
// values are evaluated, and a value may look an object up here
// (VorpaInfo() << GetFullNameById(id), or a description that reads its record).

#include "Vorpa/Object.hpp"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CXX11Mutex;
class VorpaMutexLock;

typedef std::vector<VorpaObjectInfo> EOBINFO;
typedef std::map<VorpaObjectAddress, VORPA_ID> ADDRESSMAP;
typedef std::multimap<std::string, VORPA_ID> NAMEMAP;

class VorpaObjectRegistry {
public:
    static VorpaObjectRegistry* Instance();

    VorpaObjectInfo Info(VORPA_ID eid);
    bool Destroyed(VORPA_ID eid);
    bool Valid(VORPA_ID eid);
    std::string ShortName(VORPA_ID eid);
    std::string ClassName(VORPA_ID eid);
    std::string FullName(VORPA_ID eid);
    VorpaObject* Object(VORPA_ID eid);

    // Raises VorpaException for an address that is not a live object.
    VorpaObjectInfo FindInfoByAddress(const VorpaObject* object);
    // An address that is not a live object is simply not valid.
    bool Destroyed(const VorpaObject* object);
    bool Valid(const VorpaObject* object);
    std::string ShortName(const VorpaObject* object);
    std::string FullName(const VorpaObject* object);

    unsigned int TotalObjectCount();
    unsigned int LiveObjectCount();
    VORPA_ID CurrentId();

    std::vector<VorpaObject*> GetObjectsByName(const std::string& objname);
    VorpaObject* GetFirstObjectByName(const std::string& objname);
    unsigned int GetNameCount(const std::string& objname);

    EOBINFO GetRegistryCopy();

    void OutputAllObjectsBrief();
    void OutputLiveObjectsBrief();
    void OutputLiveObjectsFull();

private:
    friend class VorpaObject;
    friend struct VorpaObjectRegistryTestPeer;

    VorpaObjectRegistry() = default;
    ~VorpaObjectRegistry();

    void Create();
    void Destroy();

    void Register(VorpaObject* object, const std::string& objclass, const std::string& objname);
    void Reregister(VorpaObject* object, const std::string& objclass, const std::string& objname);
    void Unregister(VORPA_ID eid);

    // Copies the record of an id, or reports an id out of range (false).
    bool Lookup(VORPA_ID eid, VorpaObjectInfo& out);
    bool LookupByAddress(const VorpaObject* object, VorpaObjectInfo& out);

    // Under the lock: the error text for an id outside the handed-out range,
    // or an empty text. The caller raises it once the lock is released.
    std::string CheckIdRange(VORPA_ID eid) const;
    void RemoveNameEntry(VORPA_ID eid);
    // Untracked; no lock while the registry's own mutex is made or destroyed.
    VorpaMutexLock HoldRegistry(const char* callfunc);

    static std::atomic<VorpaObjectRegistry*> registry;

    std::unique_ptr<CXX11Mutex> registry_mutex;
    EOBINFO pinfo;
    ADDRESSMAP paddressmap;
    NAMEMAP pnamemap;
    VORPA_ID start_id = 0;
    VORPA_ID stop_id = 0;
    VORPA_ID next_id = 0;
    int destruct_count = 0;
};

VORPA_ID CurrentId();
unsigned int TotalObjectCount();
unsigned int LiveObjectCount();
void OutputLiveObjectsBrief();
void OutputLiveObjectsFull();
std::vector<VorpaObject*> GetObjectsByName(const std::string& objname);
VorpaObject* GetFirstObjectByName(const std::string& objname);
unsigned int GetNameCount(const std::string& objname);
VorpaObject* GetObjectById(VORPA_ID eid);
bool GetValidById(VORPA_ID eid);
std::string GetShortNameById(VORPA_ID eid);
std::string GetClassNameById(VORPA_ID eid);
std::string GetFullNameById(VORPA_ID eid);
VorpaObjectInfo InfoById(VORPA_ID eid);
bool GetValidByAddress(const VorpaObject* object);
std::string GetShortNameByAddress(const VorpaObject* object);
std::string GetFullNameByAddress(const VorpaObject* object);

#endif // VORPA_OBJECTREGISTRY_HPP
