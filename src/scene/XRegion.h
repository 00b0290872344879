#pragma once
// XRegionBase, a region: a manager whose children are its areas, stored in a file of its
// own ("Region.bin" in the region's folder of the scene folder): the version word 519, the
// region's record (type id, name, the members of its own class only), then the area count
// and, for each area, the name of its file inside the region's folder ("Dock\" for
// "Dock\Area.bin"). Reading a region reads every area file. XRegion adds its texts and the
// content archive that holds its resources ("Region.DLC Source ID"; 0 or less: the main
// data). Activating a region loads its common resources, not its areas.
//
// File names from data never leave the scene folder: a name that climbs out fails as a file
// that cannot be opened. Failures show an error message box and throw the engine exception
// (1 for a file that cannot be opened, 3 for a wrong version), ending the scene load.
// Game thread only.

#include "core/XString.h"
#include "objects/XFileObjectMgr.h"

class XAreaBase;

// The count in front of a list of names in the scene's files; a count that the bytes left
// cannot hold (two at least a name) fails with the file error before anything is read.
uint32_t ReadNameCount(XFile& stream);

class XRegionBase : public XFileObjectMgr {
    QDV_DECLARE_TYPE(XRegionBase, TypeId::XRegionBase)

public:
    static constexpr const char* kRegionFileName = "Region.bin";
    static constexpr const char* kAreaFileName = "Area.bin";

    // The region file body after its version word; the path names the file in messages.
    void Load(XFile& stream) override;
    // The record the region file holds (without the version word and the area list).
    void SaveRecord(XFileBuffer& buffer) const;
    void PostLoad() override;
    void Activate() override;

    // The content archive of the region's resources; 0 for the main data.
    virtual int GetContentArchiveId() const { return 0; }

    // The region's folder inside the scene folder, as the scene file names it ("Harbor\").
    const char* GetFileName() const { return m_fileName.GetText(); }
    void SetFileName(const char* name) { m_fileName = name; }

    XAreaBase* FindArea(const char* name) const;
    void DeactivateAreasExcept(XAreaBase* area);

    // Reads the region file at the scene folder + 'fileName' + "Region.bin": a new region,
    // which the caller owns. 'quiet' fails without a message box.
    static XRegionBase* LoadRegionFile(const char* fileName, bool quiet = false);
    // The region record behind a region file's version word ('fileName' as above).
    static XRegionBase* ReadRegionRecord(XFile& file, const char* fileName);

protected:
    // The members of the most derived class's own table.
    void LoadOwnMembers(XFile& stream);
    void SaveOwnMembers(XFileBuffer& buffer) const;

private:
    XString m_fileName;
};

class XRegion : public XRegionBase {
    QDV_DECLARE_TYPE(XRegion, TypeId::XRegion)

public:
    XRegion();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    int GetContentArchiveId() const override { return m_contentArchive; }
    const char* GetRegionText() const { return m_regionName.Get().GetText(); }

private:
    XTraitString m_regionName;
    XTraitString m_regionIcon;
    XTraitInt m_contentArchive;
};

// The scene's region manager ("Regions"): its record is the manager's name, a count and, for
// each region, the name of its folder followed by nothing else: the region itself is read
// from its own file. It answers XObjectMgr's type id.
class XMultiFileObjectMgr : public XObjectMgr {
public:
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
};
