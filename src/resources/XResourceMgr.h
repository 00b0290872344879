#pragma once
// XResourceMgr owns every loaded resource, keyed by the no-case hash of its name (for a sky
// box, of its name + ".sky"). Each record holds the resource's kind, the pointer its kind's
// handler made, and a reference count of the holders beyond the first: every load of a
// recorded name adds a holder, every release takes one away, and only the last release (or
// a forced one) unloads. A load that fails returns null and records nothing; a load of a
// recorded name as another kind returns null and says so in the log.
//
// Groups: while a group is current, every resource it takes (created or loaded again) is
// listed in it, and releasing the group releases each listed hash once, in load order.
//
// Archive mode: Start opens the data archive, makes the two streaming arenas and starts the
// decompression thread, which lives as long as the manager. A group request starts a loader
// thread on its archive, and the game thread pumps (PumpPendingGroups) until every requested
// entry has arrived, creating each resource with AddResourceFromMemory (or, for a handler that
// adopts bytes, AddResourceFromBytes on the buffer the entry was inflated into, without a copy)
// and calling the loading tick between entries. An entry that cannot arrive (damaged, too large, a read that
// failed) is logged and counted as arrived; the request then answers false.
//
// Game thread only; nothing here is locked. The kinds without a handler yet (set one with
// SetHandler) load nothing.

#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "core/THashMap.h"
#include "core/TList.h"
#include "core/XString.h"
#include "platform/os/Thread.h"
#include "resources/XAdoptionBudget.h"
#include "resources/XResourceBuffer.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceList.h"

#include <cstdint>

class XDecompressJob;
class XFile;
class XFileBuffer;
class XResourceArchive;
class XResourceHandlerBase;
struct XResourcePathState;

struct XResourceRecord {
    uint8_t kind;
    uint16_t refCount;  // holders beyond the first; saturates
    void* data;
};

struct XPendingGroup {
    XString name;
    int32_t remaining = 0;
    bool failed = false;  // an entry did not arrive whole
};

// Keeps the screen alive while groups stream: called before each entry is created.
using XLoadingTick = void (*)(void* context);
// Receives each particle definition that a resource list loads, once per definition.
using XParticleSink = void (*)(void* definition, void* context);

class XResourceMgr {
public:
    static constexpr uint32_t kInputArenaSize = 0x1600000;
    static constexpr uint32_t kOutputArenaSize = 0x1a00000;
    static constexpr const char* kDataArchiveName = "data.qdv";

    // The archive readers a request can name.
    enum ArchiveReader : int { ARCHIVE_MAIN = 0, ARCHIVE_SECOND = 1, ARCHIVE_CONTENT = 2 };

    // The process-wide manager, made on the first call and destroyed at exit.
    static XResourceMgr& GetInstance();

    explicit XResourceMgr(uint32_t inputArenaSize = kInputArenaSize, uint32_t outputArenaSize = kOutputArenaSize);
    ~XResourceMgr();
    XResourceMgr(const XResourceMgr&) = delete;
    XResourceMgr& operator=(const XResourceMgr&) = delete;

    // lifecycle
    // Creates the handlers; in archive mode also the arenas (kept from an earlier start) and
    // the decompression thread, then opens the archive and loads its group "Startup". A failure
    // is traced once and leaves the manager not started: false when it is started already or
    // when an arena or the thread cannot be made; an archive that cannot be opened throws
    // QDV_EXCEPTION_TYPE 1.
    bool Start(bool archiveMode, const char* archivePath = kDataArchiveName);
    bool IsStarted() const { return m_started; }
    // Unloads every resource, forgets the groups, destroys the handlers and the content
    // archives, closes the main archive and stops the decompression thread: the manager can
    // start again. Always true.
    bool Shutdown();
    bool IsArchiveMode() const { return m_archiveMode; }
    // The engine's tick for the loading screen (null for none).
    void SetLoadingTick(XLoadingTick tick, void* context);
    // The path state the handlers build loose-file paths from (owned by the engine).
    void SetPathState(const XResourcePathState* paths) { m_paths = paths; }
    const XResourcePathState* GetPathState() const { return m_paths; }
    // Installs the handler of a kind (owned from now on), replacing the one there.
    void SetHandler(int kind, XResourceHandlerBase* handler);
    XResourceHandlerBase* GetHandler(int kind) const;

    // loading
    void* LoadResource(int kind, const char* name, int pathKind, const char* extra = nullptr, uint32_t* outHash = nullptr);
    // From a stream over the resource's bytes; a recorded hash keeps its resource (no new holder).
    void* AddResourceFromMemory(XFileBuffer& stream, int kind, uint32_t nameHash, uint32_t* outHash = nullptr);
    // The same from a buffer (EngineAlloc, 'size' bytes) that is taken in every case: a handler
    // that adopts bytes makes the resource of it without a copy, any other reads it as a
    // stream; what is not adopted is freed.
    void* AddResourceFromBytes(uint8_t* bytes, uint32_t size, int kind, uint32_t nameHash, uint32_t* outHash = nullptr);
    bool ReleaseResource(uint32_t nameHash, bool force);
    bool ReleaseResourceByName(const char* name, bool force);
    const XResourceRecord* FindRecord(uint32_t nameHash) const;
    int GetResourceCount() const { return m_resources.GetCount(); }

    // groups
    uint32_t CreateGroup(const char* name);
    bool ReleaseGroup(uint32_t groupId, bool force);
    void SetCurrentGroup(uint32_t groupId) { m_currentGroup = groupId; }
    uint32_t GetCurrentGroup() const { return m_currentGroup; }
    bool GroupHasResources(uint32_t groupId) const;
    // Lets the mesh handler link the levels of detail of the current group's meshes.
    void LinkMeshLods();

    // archives
    // Requests the group from the reader (ARCHIVE_CONTENT: the content archive mounted under
    // 'archiveName') and pumps until it has arrived. A group the archive does not hold loads
    // nothing and answers true; false when the request was refused or an entry failed.
    bool LoadGroupFromArchive(const char* groupName, int reader, const char* archiveName = nullptr);
    // Loads only the named interface textures of the group (other kinds: nothing, true).
    bool LoadNamedFromArchive(const TArray<XString>& names, int kind, int reader, const char* archiveName,
                              const char* groupName);
    // Opens the content archive at 'path' under 'name' unless one is mounted there already;
    // false (logged) when it cannot be opened or the manager is not in archive mode.
    bool MountContentArchive(const char* name, const char* path);
    // Until every pending group has arrived; false when an entry of one of them failed.
    bool PumpPendingGroups();
    // Null for a reader that is not there.
    XResourceArchive* GetArchive(int reader, const char* archiveName = nullptr) const;

    // the resource lists of "resources.txt"
    bool ReadResourceList(const char* path) { return m_resourceLists.ReadFile(path); }
    const XResourceLists& GetResourceLists() const { return m_resourceLists; }
    XResourceLists& GetResourceLists() { return m_resourceLists; }

    // content loading by region, area and interface (XResourceMgrContent.cpp). In archive
    // mode each requests named groups and pumps them; otherwise it loads the lists of
    // "resources.txt" from loose files. The area groups are named after the region loaded
    // last. A group the archive does not hold, or a content archive never mounted, makes the
    // operation answer false; names that would leave the data root load nothing.
    bool LoadGlobalResources();
    bool LoadRegionResources(const char* region);
    bool LoadRegionResourcesFromContentArchive(const char* region, const char* archiveName);
    bool LoadAreaResources(const char* area);
    bool LoadAreaResourcesFromContentArchive(const char* area, const char* archiveName);
    bool LoadInterfaceResources();
    // The current region's name, "_" and the area's name.
    void GetAreaGroupName(XString& out, const char* area) const;
    const char* GetCurrentRegionName() const { return m_currentRegion.GetText(); }
    // The seven lists of a record from loose files, in their fixed order.
    void LoadResourceList(const XResourceList& list);
    // Called before each loose resource but the cube textures, once the engine has loaded
    // (the caller decides: it answers whether a frame is due).
    void SetLooseFrameTick(XLoadingTick tick, void* context);
    void SetParticleSink(XParticleSink sink, void* context);

private:
    // Closes the main archives (their loaders end) and stops the decompression thread.
    void StopStreaming();
    // The record of the hash when it has the kind; null (logged when it has another kind).
    XResourceRecord* FindRecordOfKind(uint32_t nameHash, int kind, const char* name);
    void* Record(uint32_t nameHash, int kind, void* data);
    void ListInCurrentGroup(uint32_t nameHash);
    void UnloadRecord(const XResourceRecord& record);
    bool RequestGroup(XResourceArchive* archive, const char* groupName, const uint32_t* selection, int selectionCount);
    void PollArchives();
    // AddResourceFrom*: a recorded hash answers with its resource, else 'make' (handler) -> data
    // makes one.
    template <class Make>
    void* AddMade(int kind, uint32_t nameHash, uint32_t* outHash, Make make);
    // Tells the streaming threads which kinds take their bytes in buffers of their own.
    void PublishAdoptedKinds();
    // Hands one output block to the manager; returns how many entries it accounts for.
    int32_t Deliver(XResourceBlock& block, bool& failed);

    THashMap<uint32_t, XResourceRecord> m_resources;
    THashMap<uint32_t, TAutoPtr<TList<uint32_t>>> m_groups;
    THashMap<XString, uint32_t> m_groupIds;
    uint32_t m_groupCounter = 0;
    uint32_t m_currentGroup = 0;
    TAutoPtr<XResourceHandlerBase> m_handlers[RESOURCE_KIND_COUNT];
    XResourceLists m_resourceLists;

    bool m_started = false;
    bool m_archiveMode = false;
    const XResourcePathState* m_paths = nullptr;
    XLoadingTick m_loadingTick = nullptr;
    void* m_loadingTickContext = nullptr;

    const uint32_t m_inputArenaSize;
    const uint32_t m_outputArenaSize;
    XResourceBuffer m_inputArena;
    XResourceBuffer m_outputArena;
    // Bounds the buffers the loaders prepare ahead by the output arena's size.
    XAdoptionBudget m_adoption;
    TAutoPtr<XDecompressJob> m_decompressJob;
    os::Thread m_decompressThread;
    TAutoPtr<XResourceArchive> m_archives[2];  // the main one and a second one that nothing opens
    THashMap<XString, TAutoPtr<XResourceArchive>> m_contentArchives;
    TList<XPendingGroup> m_pending;

    // content loading
    bool LoadGroupChecked(const char* groupName, int reader, const char* archiveName);
    void LooseFrame();
    XString m_currentRegion;
    XLoadingTick m_looseFrameTick = nullptr;
    void* m_looseFrameContext = nullptr;
    XParticleSink m_particleSink = nullptr;
    void* m_particleSinkContext = nullptr;
    TArray<void*> m_listedParticles;  // handed to the sink already; the records own them
};
