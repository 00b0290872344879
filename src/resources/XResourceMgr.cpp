/*
 * Loads resources through a handler for each kind, records them by name hash and streams whole
 * groups out of archives. Loose loads and delivered archive entries end in the same table, where
 * the reference counts and the current group's list decide when a resource is unloaded. For an
 * archive request a loader fills the input arena, the decompression thread inflates into the
 * output arena, and the calling thread turns finished blocks into resources until nothing is
 * pending. Start has to come before archive requests, and Shutdown unloads the records while their
 * handlers still exist.
 */
#include "resources/XResourceMgr.h"

#include "core/HashNameNoCase.h"
#include "core/XAlignedBuffer.h"
#include "core/XFileBuffer.h"
#include "core/XGlobalManagers.h"
#include "core/XMemory.h"
#include "core/XTrace.h"
#include "resources/XArchiveEntry.h"
#include "resources/XDecompressJob.h"
#include "resources/XResourceArchive.h"
#include "resources/XResourceHandlerFont.h"
#include "resources/XResourceHandlerRaw.h"

#include <algorithm>
#include <utility>

namespace {

// The handlers this library builds; the other kinds get theirs from their subsystems.
XResourceHandlerBase* CreateBuiltInHandler(int kind)
{
    switch (kind) {
    case RESOURCE_FONT:
        return new XResourceHandlerFont;
    case RESOURCE_RAW:
        return new XResourceHandlerRaw;
    default:
        return nullptr;
    }
}

// _stricmp order: letters compare as lower case.
int CompareNoCaseLower(const char* a, const char* b)
{
    // Bytes compare as unsigned, so values above 127 sort after ASCII. Folding to lower case
    // decides where '_' falls: "a_b" comes before "aab" because 95 < 97, while upper-case folding
    // would compare 95 with 65 and reverse them. A shorter string sorts first: "ab" against "abc"
    // gives 0 - 99 = -99.
    for (;; ++a, ++b) {
        const unsigned char ca = static_cast<unsigned char>(*a >= 'A' && *a <= 'Z' ? *a + ('a' - 'A') : *a);
        const unsigned char cb = static_cast<unsigned char>(*b >= 'A' && *b <= 'Z' ? *b + ('a' - 'A') : *b);
        if (ca != cb || !ca)
            return ca - cb;
    }
}

} // namespace

XResourceMgr& XResourceMgr::GetInstance()
{
    // The local instance is constructed on the first call even when g_pResourceMgr is set; that
    // pointer still wins whenever it is not null.
    static XResourceMgr instance;
    return g_pResourceMgr ? *g_pResourceMgr : instance;
}

// Only the sizes are stored here. The arenas themselves are made by the first Start in archive
// mode, so a manager that reads loose files never makes them.
XResourceMgr::XResourceMgr(uint32_t inputArenaSize, uint32_t outputArenaSize)
    : m_inputArenaSize(inputArenaSize), m_outputArenaSize(outputArenaSize), m_adoption(outputArenaSize)
{
}

XResourceMgr::~XResourceMgr()
{
    Shutdown();
    m_pending.RemoveAll();
}

void XResourceMgr::StopStreaming()
{
    // The loaders first (they may wait for input space), then the decompression thread.
    for (TAutoPtr<XResourceArchive>& archive : m_archives)
        archive.Reset();
    if (m_decompressJob) {
        m_decompressJob->RequestStop();
        // The thread runs on a raw pointer to the job, so the job may be destroyed only after the
        // join. A null job means no thread is running, which lets this be called again after an
        // earlier stop.
        m_decompressThread.Join();
        m_decompressJob.Reset();
    }
}

bool XResourceMgr::Start(bool archiveMode, const char* archivePath)
{
    if (m_started) {
        TraceMessage("The resource manager is started already");
        return false;
    }
    if (archiveMode) {
        // Shutdown leaves the arenas initialized, so a second Start reuses them instead of calling
        // Init again.
        if ((!m_inputArena.IsInitialized() && !m_inputArena.Init(m_inputArenaSize))
            || (!m_outputArena.IsInitialized() && !m_outputArena.Init(m_outputArenaSize))) {
            TraceMessage("The resource manager cannot start: a streaming arena cannot be made");
            return false;
        }
        m_decompressJob.Reset(new XDecompressJob(m_outputArena, m_inputArena));
        XDecompressJob* job = m_decompressJob.Get();
        // The budget is handed over before the thread starts, so Run has it from its first entry.
        job->SetAdoptionBudget(&m_adoption);
        if (!m_decompressThread.Start([job] { job->Run(); })) {
            TraceMessage("The resource manager cannot start: the decompression thread cannot start");
            m_decompressJob.Reset();
            return false;
        }
    }
    m_archiveMode = archiveMode;
    for (int kind = 0; kind < RESOURCE_KIND_COUNT; ++kind) {
        if (!m_handlers[kind])
            m_handlers[kind].Reset(CreateBuiltInHandler(kind));
    }
    // The kinds have to be published before an archive is opened, because the streaming threads
    // decide by them which entries get a buffer of their own.
    PublishAdoptedKinds();
    m_started = true;
    if (archiveMode) {
        try {
            m_archives[ARCHIVE_MAIN].Reset(new XResourceArchive);
            m_archives[ARCHIVE_SECOND].Reset(new XResourceArchive);
            m_archives[ARCHIVE_MAIN]->SetAdoptionBudget(&m_adoption);
            m_archives[ARCHIVE_MAIN]->Open(archivePath, &m_inputArena);
        } catch (...) {
            // The archive's own failure is what the caller is told; nothing stays half started.
            StopStreaming();
            m_archiveMode = false;
            m_started = false;
            throw;
        }
        LoadGroupFromArchive("Startup", ARCHIVE_MAIN);
    }
    return true;
}

bool XResourceMgr::Shutdown()
{
    // Unloading goes through the handlers, so it has to be finished before they are reset below.
    // Reference counts are ignored here: every record goes, however many holders it has.
    m_resources.ForEach([this](auto& node) { UnloadRecord(node.value); });
    m_resources.RemoveAll();
    m_groups.RemoveAll();
    m_groupIds.RemoveAll();
    m_currentGroup = 0;
    for (TAutoPtr<XResourceHandlerBase>& handler : m_handlers)
        handler.Reset();
    // With the handlers gone this publishes an empty set of kinds.
    PublishAdoptedKinds();
    // The particle manager and the mesh table are destroyed here once they exist.
    m_contentArchives.RemoveAll();
    StopStreaming();
    m_pending.RemoveAll();
    m_archiveMode = false;
    m_started = false;
    return true;
}

void XResourceMgr::SetLoadingTick(XLoadingTick tick, void* context)
{
    m_loadingTick = tick;
    m_loadingTickContext = context;
}

// Takes ownership even when the kind is out of range, in which case the handler is deleted at
// once. Existing records are not reloaded, and UnloadRecord looks the handler up at release time,
// so a replacement must be able to unload what its predecessor made.
void XResourceMgr::SetHandler(int kind, XResourceHandlerBase* handler)
{
    if (!IsResourceKind(kind)) {
        delete handler;
        return;
    }
    m_handlers[kind].Reset(handler);
    PublishAdoptedKinds();
}

void XResourceMgr::PublishAdoptedKinds()
{
    // One bit per kind: if the handlers of kinds 0 and 2 adopt bytes, the mask is 1 | 4 = 5. The
    // shift needs every kind to stay below 32.
    uint32_t kinds = 0;
    for (int kind = 0; kind < RESOURCE_KIND_COUNT; ++kind) {
        if (m_handlers[kind] && m_handlers[kind]->AdoptsBytes())
            kinds |= 1u << kind;
    }
    m_adoption.SetKinds(kinds);
}

XResourceHandlerBase* XResourceMgr::GetHandler(int kind) const
{
    return IsResourceKind(kind) ? m_handlers[kind].Get() : nullptr;
}

// --- resources ---

const XResourceRecord* XResourceMgr::FindRecord(uint32_t nameHash) const
{
    return m_resources.LookupPointer(nameHash);
}

XResourceRecord* XResourceMgr::FindRecordOfKind(uint32_t nameHash, int kind, const char* name)
{
    XResourceRecord* record = m_resources.LookupPointer(nameHash);
    if (record && record->kind != kind) {
        TraceMessage("Resource %s (0x%08x) is recorded as kind %d; a load as kind %d gets nothing", name ? name : "",
                     nameHash, record->kind, kind);
        return nullptr;
    }
    return record;
}

void XResourceMgr::ListInCurrentGroup(uint32_t nameHash)
{
    // Group ids start at 1, so 0 means that no group is current. An id whose group has been
    // released finds no list, and the resource is then recorded without being listed.
    if (m_currentGroup == 0)
        return;
    if (TAutoPtr<TList<uint32_t>>* list = m_groups.LookupPointer(m_currentGroup))
        (*list)->AddTail(nameHash);
}

void* XResourceMgr::Record(uint32_t nameHash, int kind, void* data)
{
    if (!m_resources.Find(nameHash)) {
        // The count starts at 0 because it leaves out the first holder. A resource loaded twice
        // has a count of 1: the first release lowers it to 0 and the second unloads it.
        m_resources.SetAt(nameHash, XResourceRecord{static_cast<uint8_t>(kind), 0, data});
        ListInCurrentGroup(nameHash);
    }
    return data;
}

// Needs the kind's handler to be still installed. Callers pass a record that is leaving the table,
// since its data pointer is dead afterwards.
void XResourceMgr::UnloadRecord(const XResourceRecord& record)
{
    // The definition has to leave the list of those handed to the sink. Otherwise a later
    // definition allocated at the same address would be taken for this one and never reach the
    // sink.
    if (record.kind == RESOURCE_PARTICLE) {
        int listed = -1;
        if (m_listedParticles.Find(record.data, &listed))
            m_listedParticles.RemoveAt(listed);
    }
    if (XResourceHandlerBase* handler = GetHandler(record.kind))
        handler->Unload(record.data);
}

void* XResourceMgr::LoadResource(int kind, const char* name, int pathKind, const char* extra, uint32_t* outHash)
{
    if (!name)
        return nullptr;
    XString key(name);
    // The suffix goes into the key only; the handler still gets the plain name. A sky box and a
    // texture of the same name thus have separate records.
    if (kind == RESOURCE_SKYBOX_TEXTURE)
        key += ".sky";
    const uint32_t hash = HashNameNoCase(key.GetText());
    if (m_resources.Find(hash)) {
        XResourceRecord* record = FindRecordOfKind(hash, kind, key.GetText());
        if (!record)
            return nullptr;
        // Stopping at 65535 keeps the count from wrapping to 0, where the next unforced release
        // would unload a resource that is still held.
        if (record->refCount < UINT16_MAX)
            ++record->refCount;
        // This load is a holder of its own: the current group releases it once.
        ListInCurrentGroup(hash);
        if (outHash)
            *outHash = hash;
        return record->data;
    }
    XResourceHandlerBase* handler = GetHandler(kind);
    if (!handler)
        return nullptr;
    void* data = nullptr;
    {
        XFileLoadScope loading(name);
        data = handler->LoadFromFile(name, pathKind, extra, outHash);
    }
    // Nothing is recorded for a failed load, so the next request for the name goes to the handler
    // again.
    if (!data)
        return nullptr;
    if (outHash)
        *outHash = hash;
    return Record(hash, kind, data);
}

template <class Make>
void* XResourceMgr::AddMade(int kind, uint32_t nameHash, uint32_t* outHash, Make make)
{
    // A recorded hash is answered without running 'make' and without touching the reference count
    // or the group list. This is where it differs from LoadResource, which adds a holder.
    if (m_resources.Find(nameHash)) {
        XResourceRecord* record = FindRecordOfKind(nameHash, kind, nullptr);
        if (record && outHash)
            *outHash = nameHash;
        return record ? record->data : nullptr;
    }
    XResourceHandlerBase* handler = GetHandler(kind);
    if (!handler)
        return nullptr;
    void* data = make(*handler);
    if (!data)
        return nullptr;
    if (outHash)
        *outHash = nameHash;
    return Record(nameHash, kind, data);
}

void* XResourceMgr::AddResourceFromMemory(XFileBuffer& stream, int kind, uint32_t nameHash, uint32_t* outHash)
{
    return AddMade(kind, nameHash, outHash, [&](XResourceHandlerBase& handler) { return handler.CreateFromMemory(stream); });
}

void* XResourceMgr::AddResourceFromBytes(uint8_t* bytes, uint32_t size, int kind, uint32_t nameHash, uint32_t* outHash)
{
    // Freed on every way out that does not hand the buffer on, exceptions included.
    XAlignedBuffer owned;
    owned.block = bytes;
    return AddMade(kind, nameHash, outHash, [&](XResourceHandlerBase& handler) {
        // The exchange empties 'owned' before the handler is entered, so the buffer belongs to the
        // handler from then on and cannot be freed twice, even if AdoptBytes throws.
        if (handler.AdoptsBytes())
            return handler.AdoptBytes(static_cast<uint8_t*>(std::exchange(owned.block, nullptr)), size);
        XFileBuffer stream;
        stream.OpenMemory(owned.block, size);
        return handler.CreateFromMemory(stream);
    });
}

bool XResourceMgr::ReleaseResource(uint32_t nameHash, bool force)
{
    XResourceRecord* record = m_resources.LookupPointer(nameHash);
    if (!record)
        return false;
    // A count of 0 means the last holder is letting go, so the code falls through and unloads.
    // 'force' skips the count altogether.
    if (!force && record->refCount > 0) {
        --record->refCount;
        return true;
    }
    // The record lives inside the table, so it is copied before RemoveKey takes its node away. The
    // hash is already gone from the table when the handler unloads the data.
    const XResourceRecord unloaded = *record;
    m_resources.RemoveKey(nameHash);
    UnloadRecord(unloaded);
    return true;
}

bool XResourceMgr::ReleaseResourceByName(const char* name, bool force)
{
    // The name must be the one the record was keyed by: a sky box loaded as "dawn" is released as
    // "dawn.sky".
    return ReleaseResource(HashNameNoCase(name), force);
}

// --- groups ---

uint32_t XResourceMgr::CreateGroup(const char* name)
{
    const char* key = name ? name : "";
    uint32_t id = 0;
    // Asking for a known name returns its existing group; a null name shares the group of the
    // empty name.
    if (m_groupIds.Lookup(key, id))
        return id;
    // Incrementing first makes the first id 1 and keeps 0 free for "no current group".
    id = ++m_groupCounter;
    m_groups.SetAt(id, TAutoPtr<TList<uint32_t>>(new TList<uint32_t>));
    m_groupIds.SetAt(key, id);
    return id;
}

bool XResourceMgr::ReleaseGroup(uint32_t groupId, bool force)
{
    TAutoPtr<TList<uint32_t>>* found = m_groups.LookupPointer(groupId);
    if (!found)
        return false;
    // The list is moved out and the group removed first, so the loop walks a list that can no
    // longer be reached through m_groups.
    TAutoPtr<TList<uint32_t>> list(std::move(*found));
    m_groups.RemoveKey(groupId);
    // A resource loaded twice under this group is listed twice and so gives back both of its
    // holders. When forced, the first entry unloads it and the second finds no record, which is
    // harmless.
    for (uint32_t hash : *list)
        ReleaseResource(hash, force);
    XString name;
    bool named = false;
    // The table maps names to ids, so finding the name takes a scan. The name is copied out and
    // removed after the walk, not while the table is being iterated.
    m_groupIds.ForEach([&](auto& node) {
        if (!named && node.value == groupId) {
            name = node.key;
            named = true;
        }
    });
    if (named)
        m_groupIds.RemoveKey(name.GetText());
    return true;
}

bool XResourceMgr::GroupHasResources(uint32_t groupId) const
{
    const TAutoPtr<TList<uint32_t>>* list = m_groups.LookupPointer(groupId);
    return list && !(*list)->IsEmpty();
}

void XResourceMgr::LinkMeshLods()
{
    XResourceHandlerBase* meshes = GetHandler(RESOURCE_MESH);
    const TAutoPtr<TList<uint32_t>>* list = m_currentGroup ? m_groups.LookupPointer(m_currentGroup) : nullptr;
    if (!meshes || !list)
        return;
    // Meant to run after the group's loads, when all its meshes are recorded. Hashes released
    // since then have no record and are skipped; a mesh listed twice is passed to PostLoad twice.
    for (uint32_t hash : **list) {
        const XResourceRecord* record = FindRecord(hash);
        if (record && record->kind == RESOURCE_MESH)
            meshes->PostLoad(record->data);
    }
}

// --- archives ---

XResourceArchive* XResourceMgr::GetArchive(int reader, const char* archiveName) const
{
    if (reader == ARCHIVE_MAIN || reader == ARCHIVE_SECOND)
        return m_archives[reader].Get();
    if (reader == ARCHIVE_CONTENT && archiveName) {
        const TAutoPtr<XResourceArchive>* archive = m_contentArchives.LookupPointer(archiveName);
        return archive ? archive->Get() : nullptr;
    }
    return nullptr;
}

bool XResourceMgr::MountContentArchive(const char* name, const char* path)
{
    // A name that is mounted already answers true without looking at 'path', so a different path
    // does not replace the open archive.
    if (!name || m_contentArchives.Find(name))
        return true;
    // The arena alone does not prove that streaming runs, since it stays initialized after
    // Shutdown; the mode flag has to be checked too.
    if (!m_archiveMode || !m_inputArena.IsInitialized()) {
        TraceMessage("Content archive %s: archives are read only in archive mode", name);
        return false;
    }
    TAutoPtr<XResourceArchive> archive(new XResourceArchive);
    archive->SetAdoptionBudget(&m_adoption);
    try {
        archive->Open(path, &m_inputArena);
    } catch (QDV_EXCEPTION_TYPE) {
        TraceMessage("Content archive %s cannot be opened from %s", name, path ? path : "");
        return false;
    }
    m_contentArchives.SetAt(name, std::move(archive));
    return true;
}

bool XResourceMgr::LoadGroupFromArchive(const char* groupName, int reader, const char* archiveName)
{
    XResourceArchive* archive = GetArchive(reader, archiveName);
    // Only a content archive that is not mounted is refused here. A null main or second reader
    // goes on to RequestGroup, which then requests nothing and just pumps.
    if (!archive && reader == ARCHIVE_CONTENT) {
        TraceMessage("Group %s: no content archive is mounted as %s", groupName ? groupName : "",
                     archiveName ? archiveName : "");
        return false;
    }
    return RequestGroup(archive, groupName, nullptr, 0);
}

bool XResourceMgr::LoadNamedFromArchive(const TArray<XString>& names, int kind, int reader, const char* archiveName,
                                        const char* groupName)
{
    if (kind != RESOURCE_INTERFACE_TEXTURE)
        return true;
    // Sorts a copy, because the caller's array is const. The hashes handed to the archive follow
    // the order of the names, not of the hash values.
    TArray<XString> sorted(names);
    std::sort(sorted.begin(), sorted.end(),
              [](const XString& a, const XString& b) { return CompareNoCaseLower(a.GetText(), b.GetText()) < 0; });
    TArray<uint32_t> selection;
    for (const XString& name : sorted)
        selection.Add(HashNameNoCase(name.GetText()));
    XResourceArchive* archive = GetArchive(reader, archiveName);
    if (!archive && reader == ARCHIVE_CONTENT) {
        TraceMessage("Group %s: no content archive is mounted as %s", groupName ? groupName : "",
                     archiveName ? archiveName : "");
        return false;
    }
    // The selection lives until the pump below has seen the group arrive.
    return RequestGroup(archive, groupName, selection.GetData(), selection.GetCount());
}

bool XResourceMgr::RequestGroup(XResourceArchive* archive, const char* groupName, const uint32_t* selection,
                                int selectionCount)
{
    if (!groupName)
        return false;
    bool ok = true;
    if (archive) {
        const int32_t count = archive->LoadGroup(groupName, selection, selectionCount);
        // Negative means the request was refused, 0 that there is nothing to wait for, and a
        // positive number how many entries the pump must account for. Adding the pending group
        // after the loader has started is fine, as blocks are taken only by the pump below.
        if (count < 0) {
            TraceError("Group %s cannot be loaded from its archive", groupName);
            ok = false;
        } else if (count > 0) {
            XPendingGroup* pending = &m_pending.AddTail(XPendingGroup{})->value;
            pending->name = groupName;
            pending->remaining = count;
        }
    }
    // The pump stands on the left of && on purpose: with the operands swapped, a refused request
    // would leave groups that are already pending unpumped.
    return PumpPendingGroups() && ok;
}

void XResourceMgr::PollArchives()
{
    for (TAutoPtr<XResourceArchive>& archive : m_archives) {
        if (archive)
            archive->IsLoading();
    }
    m_contentArchives.ForEach([](auto& node) { node.value->IsLoading(); });
}

int32_t XResourceMgr::Deliver(XResourceBlock& block, bool& failed)
{
    // One block can stand for several lost entries. If 7 of 10 entries came and a block reports 3
    // missing, returning 3 brings the group's remaining count to 0 and lets the pump end.
    if (block.missing > 0) {
        TraceError("Group 0x%08x: %d entries did not arrive", block.groupHash, block.missing);
        failed = true;
        return block.missing;
    }
    // An empty entry makes no resource but still counts as one, or the group would never complete.
    if (block.count == 0) {
        TraceMessage("size == 0");
        return 1;
    }
    if (m_loadingTick)
        m_loadingTick(m_loadingTickContext);
    const XArchiveEntry& entry = *block.entry;
    try {
        // AddResourceFromBytes takes the buffer in every case, so the block's pointer is cleared
        // before the block goes back to the arena. A kind without a handler yields null, which
        // still counts as arrived; only an exception marks the group as failed.
        if (block.adopted) {
            AddResourceFromBytes(std::exchange(block.adopted, nullptr), entry.unpackedSize, entry.kind, entry.nameHash);
        } else {
            XFileBuffer stream;
            stream.OpenMemory(block.address, entry.unpackedSize);
            AddResourceFromMemory(stream, entry.kind, entry.nameHash);
        }
    } catch (QDV_EXCEPTION_TYPE kind) {
        TraceError("Archive entry 0x%08x cannot be made into a resource (exception %d)", entry.nameHash,
                     static_cast<int>(kind));
        failed = true;
    }
    return 1;
}

bool XResourceMgr::PumpPendingGroups()
{
    bool ok = true;
    while (!m_pending.IsEmpty()) {
        PollArchives();
        os::Event ready;
        // Registered before the first fetch, so an entry committed between an empty fetch and the
        // wait still finds this waiter.
        m_outputArena.AddReadyWaiter(&ready);
        XResourceBlock* block;
        bool yielded = false;
        while (!(block = m_outputArena.FetchReady())) {
            // On a core shared with the decompression thread a sleeping pump is woken by every
            // entry committed, two thread switches each; giving up the time slice first lets
            // that thread inflate a run of entries, which the pump then takes without sleeping.
            if (!yielded) {
                yielded = true;
                os::Sleep(0);
                continue;
            }
            ready.Wait();
        }
        bool failed = false;
        const int32_t arrived = Deliver(*block, failed);
        // Read before Free, after which the block must not be touched. Free in turn has to wait
        // for Deliver, which reads the entry's bytes from the block.
        const uint32_t groupHash = block->groupHash;
        m_outputArena.Free(block);
        for (auto* node = m_pending.GetHead(); node; node = node->next) {
            XPendingGroup& pending = node->value;
            if (HashNameNoCase(pending.name.GetText()) != groupHash)
                continue;
            pending.failed = pending.failed || failed;
            // Capped so that the count cannot drop below 0: with 2 remaining and 5 reported it
            // ends at 0, which is the value tested next.
            pending.remaining -= std::min(arrived, pending.remaining);
            if (pending.remaining == 0) {
                ok = ok && !pending.failed;
                // The node is gone after this, so the loop has to break instead of reading
                // node->next.
                m_pending.RemoveNode(node);
                break;
            }
        }
        // The event is local to this round and must be withdrawn before it is destroyed.
        m_outputArena.RemoveReadyWaiter(&ready);
    }
    return ok;
}
