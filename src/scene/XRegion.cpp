/*
 * Reads and writes regions, each a manager whose areas lie in files of their own. LoadRegionFile
 * opens and checks the file, then ReadRegionRecord creates the region, gives it its folder name,
 * loads it and finishes with PostLoad. Load builds each area's path from that folder name, so the
 * name has to be set first. XMultiFileObjectMgr does the same one level up, turning a list of
 * folder names into loaded regions.
 */
#include "scene/XRegion.h"

#include "core/XFileBuffer.h"
#include "core/XMemory.h"
#include "core/XMessageBox.h"
#include "objects/TBinaryForm.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XObjectFileHeader.h"
#include "objects/XTraitObjectAttributes.h"
#include "resources/XResourceMgr.h"
#include "scene/XArea.h"
#include "scene/XScene.h"

#include <cstdio>

namespace {

// Opens the object file at the scene folder + 'relative' and checks its version word; the
// message texts name the kind of file. Throws as the region and area loads fail.
void OpenObjectFile(XFile& file, const char* relative, const char* kind, bool quiet = false)
{
    XPath path;
    // When no path can be made, the messages show the relative name instead of the full one.
    const bool named = XScene::GetSceneFilePath(path, relative);
    const char* shown = named ? path.GetText() : relative;
    if (!named || !file.Open(path.GetText(), true, false)) {
        // 'quiet' leaves out only the message box; the exception is thrown either way.
        if (!quiet)
            ErrorMessageBox("Unable to open %s binary file \"%s\"!\nUpgrade to new engine.", kind, shown);
        ThrowFileError(shown);
    }
    int32_t version = 0;
    if (!ReadObjectFileHeader(file, &version)) {
        if (!quiet)
            ErrorMessageBox("Invalid %s binary file version (%d)! Expected (%d). File \"%s\".\n\nUpgrade to new engine.", kind,
                        version, kObjectFileVersion, shown);
        ThrowEngineException(QDV_EXCEPTION_WRONG_VERSION);
    }
}

}  // namespace

uint32_t ReadNameCount(XFile& stream)
{
    uint32_t count = 0;
    stream.ReadPod(count);
    CheckStreamCount(stream, count, 2);
    return count;
}

// ---- XRegionBase ------------------------------------------------------------------------------

void XRegionBase::LoadOwnMembers(XFile& stream)
{
    // The table ends with a null record. Values are read one after another in table order, so that
    // order is part of the file format and must match SaveOwnMembers.
    for (XTraitTable record = GetTraitAttributes().table; *record; ++record)
        (*record)->Read(stream, this);
}

void XRegionBase::SaveOwnMembers(XFileBuffer& buffer) const
{
    for (XTraitTable record = GetTraitAttributes().table; *record; ++record)
        (*record)->Write(buffer, this);
}

void XRegionBase::Load(XFile& stream)
{
    stream.ReadString(m_name);
    // A region without members of its own reaches the manager's table; that is not in its file.
    if (&GetTraitAttributes() != &XObjectMgr::ClassTraits())
        LoadOwnMembers(stream);
    const uint32_t count = ReadNameCount(stream);
    for (uint32_t i = 0; i < count; ++i) {
        XString areaName;
        stream.ReadString(areaName);
        // A region folder "Harbor\" and an area name "Dock\" give "Harbor\Dock\Area.bin".
        XString relative(m_fileName);
        relative += areaName;
        relative += kAreaFileName;
        XFile file;
        OpenObjectFile(file, relative.GetText(), "area");
        // Marks the area file as the one being loaded, inside the scope already open for the
        // region file.
        XFileLoadScope loading(file.GetFileName());
        XAreaBase* area = XAreaBase::CreateFromStream(file);
        area->SetFileName(areaName.GetText());
        AddChild(area);
    }
}

void XRegionBase::SaveRecord(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_name);
    // Uses the same test as Load, so a region without members of its own neither writes nor
    // expects any.
    if (&GetTraitAttributes() != &XObjectMgr::ClassTraits())
        SaveOwnMembers(buffer);
}

void XRegionBase::PostLoad()
{
    OnAllTraitsChanged();
    Reset();
}

void XRegionBase::Activate()
{
    XResourceMgr& resources = XResourceMgr::GetInstance();
    const int archive = GetContentArchiveId();
    // An archive id of 0 or less takes the other branch, which loads from the main data. The
    // buffer holds any 32-bit number with its sign and terminator.
    if (archive > 0) {
        char number[16];
        std::snprintf(number, sizeof(number), "%d", archive);
        resources.LoadRegionResourcesFromContentArchive(GetName(), number);
    } else {
        resources.LoadRegionResources(GetName());
    }
    Reset();
}

XAreaBase* XRegionBase::FindArea(const char* name) const
{
    if (!name)
        return nullptr;
    for (const TAutoPtr<XSceneObject>& child : GetChildren()) {
        XAreaBase* area = XCast<XAreaBase>(child.Get());
        // Letter case does not matter here, and the first match in child order wins.
        if (area && XString(area->GetName()).CompareNoCase(name) == 0)
            return area;
    }
    return nullptr;
}

void XRegionBase::DeactivateAreasExcept(XAreaBase* keep)
{
    for (const TAutoPtr<XSceneObject>& child : GetChildren()) {
        // A null 'keep' matches no child, so every area is then deactivated and hidden.
        if (child.Get() == keep)
            continue;
        child->Deactivate();
        child->SetVisible(false);
    }
}

XRegionBase* XRegionBase::LoadRegionFile(const char* fileName, bool quiet)
{
    XString relative(fileName ? fileName : "");
    relative += kRegionFileName;
    XFile file;
    OpenObjectFile(file, relative.GetText(), "region", quiet);
    XFileLoadScope loading(file.GetFileName());
    return ReadRegionRecord(file, fileName);
}

XRegionBase* XRegionBase::ReadRegionRecord(XFile& file, const char* fileName)
{
    int32_t typeId = 0;
    file.ReadPod(typeId);
    // The auto pointer owns the new region until Detach, so an exception from Load or PostLoad
    // does not leak it.
    TAutoPtr<XRegionBase> region(static_cast<XRegionBase*>(CreateMemberObject(typeId, TypeId::XRegionBase, file)));
    region->SetFileName(fileName ? fileName : "");
    region->Load(file);
    region->PostLoad();
    return region.Detach();
}

// ---- XRegion ----------------------------------------------------------------------------------

XRegion::XRegion()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XRegion::ClassTraits()
{
    using C = XRegion;
    static const TTraitTable traits{XObjectMgr::ClassTraits(),
        TDefaultTraitAttributes{"Text.Region Name", &C::m_regionName, nullptr},
        XStringCmdTraitAttribute{"Text.Region Icon", &C::m_regionIcon, nullptr},
        TDefaultTraitAttributes{"Region.DLC Source ID", &C::m_contentArchive, 0},
    };
    return traits.Link();
}

// ---- XMultiFileObjectMgr ----------------------------------------------------------------------

void XMultiFileObjectMgr::Load(XFile& stream)
{
    XString ignored;
    // The stored name is read only to move the stream on; the manager keeps the name it has.
    stream.ReadString(ignored);
    const uint32_t count = ReadNameCount(stream);
    for (uint32_t i = 0; i < count; ++i) {
        XString fileName;
        stream.ReadString(fileName);
        // Regions are added to those already present, so a caller that wants a fresh list clears
        // it first. An exception from one region file ends the loop.
        AddChild(XRegionBase::LoadRegionFile(fileName.GetText()));
    }
}

void XMultiFileObjectMgr::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_name);
    buffer.WriteValue(static_cast<int32_t>(GetChildCount()));
    for (const TAutoPtr<XSceneObject>& child : GetChildren()) {
        const XRegionBase* region = XCast<XRegionBase>(child.Get());
        // A child that is no region writes an empty name, which keeps the number of names equal to
        // the count. The region files themselves are not written here.
        buffer.WriteString(XString(region ? region->GetFileName() : ""));
    }
}
