/*
 * Keeps each mesh object in a load-order list, a name map and a pair of serial maps that back its
 * handles. AddMeshObject and RemoveMeshObject alone change these four and have to keep them in
 * step. Folder loading runs from LoadAllMeshFiles through LoadMeshFiles and LoadMeshFile to
 * LoadMeshObject, which reads the header and adds the result. On that path SetupLods waits until
 * the whole batch is in; LoadMeshFile by itself leaves that step to FinishAll or EnsureLoaded.
 */
#include "render/XMeshTable.h"

#include "core/HashNameNoCase.h"
#include "core/XExceptionReport.h"
#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "core/XFindFile.h"
#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "core/XGlobalManagers.h"
#include "core/XMemory.h"
#include "core/XTrace.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"

void XMeshTable::AddMeshObject(XMeshObject* mesh)
{
    if (!mesh)
        return;
    XMeshObject* previous = nullptr;
    // The old holder leaves before the name is overwritten, so its serial goes too and its handles
    // stop resolving. The second test keeps a mesh that is added again from removing itself.
    if (m_byName.Lookup(mesh->GetName(), previous) && previous != mesh)
        RemoveMeshObject(previous);
    m_meshes.AddTail(mesh);
    m_byName[mesh->GetName()] = mesh;
    // Serials are never given twice; past 31 bits an object gets no handle.
    if (!m_serialOf.Find(mesh) && XObjectHandle::OfMeshSerial(m_nextSerial)) {
        // Both maps are written together so that each stays the inverse of the other. Serials
        // start at 1, which leaves 0 to mean no mesh in ResolveMeshHandle.
        m_serialOf[mesh] = m_nextSerial;
        m_bySerial[m_nextSerial] = mesh;
        ++m_nextSerial;
    }
}

void XMeshTable::RemoveMeshObject(XMeshObject* mesh)
{
    if (!mesh)
        return;
    XMeshObject* named = nullptr;
    // The entry goes only if it still leads to this object. When B has replaced A under one name,
    // a later call for A finds B here and leaves it alone.
    if (m_byName.Lookup(mesh->GetName(), named) && named == mesh)
        m_byName.RemoveKey(mesh->GetName());
    uint32_t serial = 0;
    if (m_serialOf.Lookup(mesh, serial)) {
        // The serial is dropped from both maps but m_nextSerial stays as it is: once mesh 5 is
        // removed, a handle carrying 5 gives null even after new meshes arrive.
        m_serialOf.RemoveKey(mesh);
        m_bySerial.RemoveKey(serial);
    }
    for (auto* node = m_meshes.GetHead(); node; node = node->next) {
        if (node->value == mesh) {
            m_meshes.RemoveNode(node);
            return;
        }
    }
}

XMeshObject* XMeshTable::Find(const char* name) const
{
    XMeshObject* mesh = nullptr;
    if (name)
        m_byName.Lookup(name, mesh);
    return mesh;
}

XMeshObject* XMeshTable::FindMeshObject(const char* name)
{
    return g_pMeshTable ? XCast<XMeshObject>(g_pMeshTable->FindMesh(name)) : nullptr;
}

XFileObjectTyped* XMeshTable::FindMesh(const char* name) const
{
    return Find(name);
}

XObjectHandle XMeshTable::GetMeshHandle(const XFileObjectTyped* mesh) const
{
    uint32_t serial = 0;
    const XMeshObject* meshObject = XCast<XMeshObject>(mesh);
    return meshObject && m_serialOf.Lookup(meshObject, serial) ? XObjectHandle::OfMeshSerial(serial) : XObjectHandle();
}

XFileObjectTyped* XMeshTable::ResolveMeshHandle(const XObjectHandle& handle) const
{
    XMeshObject* mesh = nullptr;
    const uint32_t serial = handle.GetMeshSerial();
    return serial && m_bySerial.Lookup(serial, mesh) ? mesh : nullptr;
}

XFileObjectTyped* XMeshTable::FindMeshObjectOrParticle(const char* name, const char* managerName)
{
    // A mesh wins over a particle definition of the same name, yet the first request still loads
    // the particle and drops the result. Three requests for a mesh's name call LoadParticle once;
    // three for a name without a mesh call it three times.
    if (XMeshObject* mesh = Find(name)) {
        bool asked = false;
        if (!m_particleNamesAsked.Lookup(name, asked)) {
            // Marked before loading, so a nested request for the same name would not load it
            // again.
            m_particleNamesAsked[name] = true;
            LoadParticle(name, managerName);
        }
        return mesh;
    }
    return LoadParticle(name, managerName);
}

XMeshObject* XMeshTable::LoadMeshObject(XFile& stream)
{
    int32_t version = 0;
    int32_t unused = 0;
    stream.ReadPod(version);
    if (version != kMeshFileVersion)
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    // Read only to move the stream past the 8-byte header to the typed record.
    stream.ReadPod(unused);
    XMeshObject* mesh = XMeshObject::CreateFromStream(stream);
    AddMeshObject(mesh);
    return mesh;
}

XMeshObject* XMeshTable::LoadMeshFile(const char* path)
{
    // A mesh the resource manager already holds under that name is the one answered.
    if (path) {
        const XResourceRecord* record = XResourceMgr::GetInstance().FindRecord(HashNameNoCase(path));
        // The kind is checked because the cast below is not. A mesh found here is returned without
        // being added to this table.
        if (record && record->kind == RESOURCE_MESH)
            return static_cast<XMeshObject*>(record->data);
    }
    XFile file;
    if (!path || !file.Open(path, true, false)) {
        TraceMessage("Mesh file %s cannot be opened", path ? path : "(none)");
        return nullptr;
    }
    try {
        return LoadMeshObject(file);
    } catch (QDV_EXCEPTION_TYPE kind) {
        ReportEngineException(kind, path);
        throw;
    }
}

void XMeshTable::LoadMeshFiles(const TArray<XString>& paths)
{
    // A file that cannot be opened is passed over, but a bad one throws out of the loop, so later
    // files are not read and FinishAll is not reached.
    for (const XString& path : paths)
        LoadMeshFile(path.GetText());
    FinishAll();
}

bool XMeshTable::LoadAllMeshFiles(const XResourcePathState& paths)
{
    XPath folder;
    if (!GetResourcePath(paths, folder, RESOURCE_PATH_RTGBIN, nullptr, RESOURCE_SUBFOLDER_MEDIA_PC))
        return false;
    XPath pattern = folder;
    if (!pattern.Append("*.bin"))
        return false;
    TArray<XString> files;
    XFindFile find;
    for (bool more = find.FindFirst(pattern); more; more = find.FindNext()) {
        if (find.IsDirectory())
            continue;
        XPath file = folder;
        if (file.Append(find.GetFileName()))
            files.Add(XString(file.GetText()));
    }
    LoadMeshFiles(files);
    // Tells whether paths were collected, not whether their meshes loaded.
    return !files.IsEmpty();
}

bool XMeshTable::ReloadMeshObject(XMeshObject& mesh, const XResourcePathState& paths)
{
    XPath path;
    XFile file;
    if (!GetResourcePath(paths, path, RESOURCE_PATH_RTGBIN, mesh.GetName(), RESOURCE_SUBFOLDER_MEDIA_PC) ||
        !file.Open(path, true, true))
        return false;
    try {
        int32_t words[2];
        file.ReadPod(words);
        // Fills the existing object in place, so its table entries and handles are left as they
        // are.
        XFileObjectTyped::LoadOwnFromStream(mesh, file);
    } catch (QDV_EXCEPTION_TYPE kind) {
        ReportEngineException(kind, path);
        throw;
    }
    mesh.SetupLods();
    return true;
}

bool XMeshTable::EnsureLoaded(XMeshObject& mesh, const XResourcePathState& paths)
{
    if (mesh.IsLoaded())
        return true;
    if (mesh.GetShared().GetModelFile() || !mesh.GetSubMeshes().IsEmpty()) {
        mesh.SetupLods();
        return true;
    }
    return ReloadMeshObject(mesh, paths);
}

void XMeshTable::FinishAll()
{
    for (XMeshObject* mesh : m_meshes)
        mesh->SetupLods();
}

void XMeshTable::SaveMeshFile(const XMeshObject& mesh, XFileBuffer& buffer)
{
    // Same order and widths as LoadMeshObject reads: two 32-bit words, then the record.
    buffer.WritePod(kMeshFileVersion);
    buffer.WritePod(int32_t{0});
    mesh.Save(buffer);
}
