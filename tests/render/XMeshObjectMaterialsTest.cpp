// Mesh objects with materials and sub-meshes: the sub-meshes' material indices name the
// object's own materials, in the object read and in each clone, and everything goes once.

#include "render/MeshStreamBytes.h"
#include "render/MeshStreams.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XRenderTypes.h"
#include "render/XTexture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Saves a material with only its name set and cuts the result at the write position, so the string
// holds exactly the bytes written, zero bytes included, and can be joined to other records.
std::string MaterialRecord(const char* name)
{
    XMaterial material;
    material.SetName(name);
    XFileBuffer out;
    material.Save(out);
    return std::string(reinterpret_cast<const char*>(out.GetBuffer()), out.GetPosition());
}

// Joins the type id and name, the shared part and the lists, in that order. Steel is material 0
// and Glass is material 1, and both stand before the sub-mesh whose indices name them.
std::string MeshObjectRecord()
{
    mesh_test::MeshStream stream;
    ByteWriter lists;
    lists.I32(2);
    const std::string materials = MaterialRecord("Steel") + MaterialRecord("Glass");
    lists.Raw(materials.data(), materials.size());
    lists.I32(0);  // attachments
    lists.I32(1);
    // The indices run against the list order and have a gap: 1 gives Glass, -1 is skipped and 0
    // gives Steel, so the part ends up with two materials in reverse order. A reader that ignored
    // the indices would fail the checks.
    const std::string part = SubMeshRecord("part", {1, -1, 0});
    lists.Raw(part.data(), part.size());
    lists.I32(0);  // extra sub-meshes
    ByteWriter head;
    head.I32(TypeId::XMeshObject).Str(stream.name.c_str());
    return head.bytes + stream.Shared() + lists.bytes;
}

// The object of MeshObjectRecord, read.
std::unique_ptr<XMeshObject> ReadMeshObject()
{
    // Records in the stream are created by their type id, so the types have to be registered
    // before the read.
    RegisterRenderTypes();
    std::string bytes = MeshObjectRecord();
    XFileBuffer in;
    in.OpenMemory(bytes.data(), bytes.size());
    return std::unique_ptr<XMeshObject>(XMeshObject::CreateFromStream(in));
}

TEST(MeshObjectMaterials, SubMeshesReferToTheirObjectsMaterials)
{
    std::unique_ptr<XMeshObject> object = ReadMeshObject();
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->GetMaterials().GetCount(), 2);
    ASSERT_EQ(object->GetSubMeshes().GetCount(), 1);
    auto* part = XCast<XMesh>(object->GetSubMeshes()[0]);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->GetMaterials().GetCount(), 2);
    EXPECT_EQ(part->GetMaterials()[0], object->GetMaterials()[1]);
    EXPECT_EQ(part->GetMaterials()[1], object->GetMaterials()[0]);
    EXPECT_EQ(part->GetMaterials()[0]->GetRefCount(), 2);  // the object's and the part's

    std::unique_ptr<XMeshObject> clone(object->Clone());
    auto* copy = XCast<XMesh>(clone->GetSubMeshes()[0]);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetMaterials().GetCount(), 2);
    // The copy's first entry has to be found in the clone's own list, again at index 1; the name
    // shows that the order survived.
    EXPECT_EQ(copy->GetMaterials()[0], clone->GetMaterials()[1]);
    EXPECT_STREQ(copy->GetMaterials()[0]->GetName(), "Glass");

    // The saved object reads back with the same references.
    XFileBuffer out;
    object->Save(out);
    std::string saved(reinterpret_cast<const char*>(out.GetBuffer()), out.GetPosition());
    XFileBuffer again;
    again.OpenMemory(saved.data(), saved.size());
    std::unique_ptr<XMeshObject> reread(XMeshObject::CreateFromStream(again));
    auto* rereadPart = XCast<XMesh>(reread->GetSubMeshes()[0]);
    ASSERT_NE(rereadPart, nullptr);
    EXPECT_EQ(rereadPart->GetMaterials()[1], reread->GetMaterials()[0]);
    clone.reset();
    object.reset();  // parts first, then the materials: nothing is freed twice
}

TEST(MeshObjectMaterials, MaterialTexturesGoByExactNameAndHiddenSubMeshesComeBack)
{
    std::unique_ptr<XMeshObject> object = ReadMeshObject();
    ASSERT_NE(object, nullptr);
    XTexture texture;
    // Only a whole name finds the material, which takes slots 0-3.
    EXPECT_FALSE(object->SetMaterialTexture("Gla", &texture, 0));
    EXPECT_FALSE(object->SetMaterialTexture(nullptr, &texture, 0));
    EXPECT_TRUE(object->SetMaterialTexture("Glass", &texture, 0));
    // Glass is found, so slot 4, one past the last, is what makes this false.
    EXPECT_FALSE(object->SetMaterialTexture("Glass", &texture, 4));
    EXPECT_FALSE(object->SetMaterialTextureName("Steel", "rust", 0, 4));

    auto* part = XCast<XMesh>(object->GetSubMeshes()[0]);
    ASSERT_NE(part, nullptr);
    part->SetVisible(false);
    object->ResetSubMeshVisibility();
    EXPECT_TRUE(part->IsVisible());

    // Both start at -1, so a call that left them alone would fail below. With one sub-mesh the
    // totals are that part's own counts, or 0 without geometry.
    int indices = -1, vertices = -1;
    object->GetSubMeshGeometryTotals(indices, vertices);
    const XMeshGeometry* geometry = part->GetShared().geometry;
    EXPECT_EQ(indices, geometry ? geometry->buffers.indexCount : 0);
    EXPECT_EQ(vertices, geometry ? geometry->buffers.vertexCount : 0);
}

} // namespace
