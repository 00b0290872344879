#include "MeshObjectWriter.h"

#include "anim/XAnimSequence.h"
#include "core/XFileBuffer.h"
#include "physics/XPhysXMemoryStream.h"
#include "core/XGlobalManagers.h"
#include "platform/gfx/GfxBackendOptions.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/physics/PhysCookedMesh.h"
#include "render/XEffect.h"
#include "render/XEffectShared.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XMeshTable.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

bool WriteWhole(const std::string& path, const void* data, size_t size, std::string& error)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file.good()) {
            error = temporary + ": cannot be written";
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": cannot be replaced";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The sphere around the box of the positions (x, y, z each).
XSphere BoundingSphere(const std::vector<float>& positions)
{
    float low[3] = {positions[0], positions[1], positions[2]};
    float high[3] = {low[0], low[1], low[2]};
    for (size_t i = 0; i < positions.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            low[k] = std::fmin(low[k], positions[i + k]);
            high[k] = std::fmax(high[k], positions[i + k]);
        }
    const Vec3 centre{(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
    float radius = 0;
    for (size_t i = 0; i < positions.size(); i += 3) {
        const float dx = positions[i] - centre.x, dy = positions[i + 1] - centre.y, dz = positions[i + 2] - centre.z;
        radius = std::fmax(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    return XSphere(centre, radius);
}

// The null device that holds the render geometry's buffers while a mesh object is built
// without a device of the caller's. It lives as long as the process, so buffers of mesh
// objects built here stay valid wherever they go.
class ConverterDevice {
public:
    static GfxDevice* Get()
    {
        static ConverterDevice instance;
        return instance.m_device;
    }
    ~ConverterDevice()
    {
        GfxRelease(m_device);
        delete m_system;
    }

private:
    ConverterDevice()
    {
        m_system = GfxSystem::Create(GfxBackend::Null, GfxBackendOptions{});
        GfxPresentParameters parameters;
        parameters.backBufferFormat = GFX_FMT_A8R8G8B8;
        if (m_system && GfxFailed(m_system->CreateDevice(0, GFX_DEVTYPE_HAL, 0, parameters, &m_device)))
            m_device = nullptr;
    }
    GfxSystem* m_system = nullptr;
    GfxDevice* m_device = nullptr;
};

// g_pGfxDevice for the scope: the caller's when there is one, else the converter's own.
class DeviceScope {
public:
    DeviceScope() : m_previous(g_pGfxDevice)
    {
        if (!g_pGfxDevice)
            g_pGfxDevice = ConverterDevice::Get();
    }
    ~DeviceScope() { g_pGfxDevice = m_previous; }
    DeviceScope(const DeviceScope&) = delete;
    DeviceScope& operator=(const DeviceScope&) = delete;

private:
    GfxDevice* m_previous;
};

// Positions, normals and texture coordinates of one vertex: 32 bytes.
struct RenderVertex {
    float position[3];
    float normal[3];
    float texCoord[2];
};

// The geometry record of a triangle list over the vertices (one group), read back through
// the engine's own reader so the buffers are made on the current device.
XMeshGeometry* MakeGeometry(const std::vector<RenderVertex>& vertices, const std::vector<uint32_t>& indices)
{
    const bool indices32 = vertices.size() > 0xFFFF;
    XFileBuffer record;
    record.Write32(static_cast<uint32_t>(indices.size()));
    record.Write32(static_cast<uint32_t>(vertices.size()));
    record.Write32(sizeof(RenderVertex));
    record.Write32(indices32 ? kMeshIndices32 : 0);
    TArray<GfxVertexElement> elements;
    elements.Add({0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0});
    elements.Add({0, 12, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_NORMAL, 0});
    elements.Add({0, 24, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0});
    elements.Add(kGfxDeclEnd);
    WriteVertexElements(record, elements);
    record.Write(vertices.data(), vertices.size() * sizeof(RenderVertex));
    for (uint32_t index : indices) {
        if (indices32)
            record.Write32(index);
        else
            record.Write16(static_cast<uint16_t>(index));
    }
    record.Write32(1);
    record.Write32(GFX_PT_TRIANGLELIST);
    record.Write32(static_cast<uint32_t>(indices.size()));

    XFileBuffer reading;
    reading.OpenMemory(record.GetBuffer(), record.GetPosition());
    auto geometry = std::make_unique<XMeshGeometry>();
    geometry->Read(reading);
    return geometry.release();
}

// A material drawn with the basic effect, as the list describes the source's material.
XMaterial* MakeMaterial(const std::string& name, const MaterialList* list)
{
    MaterialSource description;
    if (list) {
        if (auto found = list->find(name); found != list->end())
            description = found->second;
    }
    auto* material = new XMaterial;
    material->SetName(name.c_str());
    XMaterialShared& shared = material->GetShared();
    shared.SetEffectType(EFFECT_TYPE(EffectTypeOfName(description.effect)));
    material->UpdateEffect();
    const XColorFloat colour(description.colour[0], description.colour[1], description.colour[2],
                             description.colour[3]);
    shared.colorDiffuse = colour;
    shared.parameters.diffuse = colour;
    shared.parameters.ambient = colour;
    shared.parameters.specular = XColorFloat(0, 0, 0, 1);
    shared.parameters.emissive = XColorFloat(0, 0, 0, 1);
    shared.SetTextureName(0, description.texture.c_str());
    if (!description.normalTexture.empty())
        shared.SetTextureName(1, description.normalTexture.c_str());
    if (XEffectShared* block = material->GetEffect() ? material->GetEffect()->GetShared() : nullptr) {
        // only the basic and fur blocks have "Lit"
        if (description.effect.empty() || description.effect == "Basic" || description.effect == "Fur")
            block->SetTraitText("Lit", description.lit ? "true" : "false");
        for (const auto& [key, value] : description.effectTraits)
            block->SetTraitText(key.c_str(), value.c_str());
    }
    return material;
}

std::vector<std::string> MaterialNames(const MeshSource& source)
{
    std::vector<std::string> names = source.materials;
    if (names.empty())
        names.push_back("default");
    return names;
}

uint32_t TriangleMaterial(const MeshSource& source, size_t triangle)
{
    return triangle < source.triangleMaterials.size() ? source.triangleMaterials[triangle] : 0;
}

// The render sub-mesh of material m: its part's name, else the mesh's, else both joined.
std::string SubMeshName(const MeshSource& source, const std::vector<std::string>& names, size_t m)
{
    if (m < source.partNames.size() && !source.partNames[m].empty())
        return source.partNames[m];
    return names.size() == 1 ? source.name : source.name + "_" + names[m];
}

// One cooked triangle mesh per render sub-mesh, named as it, so that the collidable's shape of
// each part knows its sub-mesh and a hit on it reports which part it struck.
bool AddCookedMeshes(const MeshSource& source, XMeshObjectShared& shared, std::string& error)
{
    const std::vector<std::string> names = MaterialNames(source);
    const size_t triangles = source.indices.size() / 3;
    for (size_t m = 0; m < names.size(); ++m) {
        PhysCookedTriangleMesh cooked;
        std::vector<int64_t> local(source.VertexCount(), -1);
        for (size_t t = 0; t < triangles; ++t) {
            if (TriangleMaterial(source, t) != m)
                continue;
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = source.indices[t * 3 + k];
                if (local[v] < 0) {
                    local[v] = static_cast<int64_t>(cooked.vertices.size());
                    cooked.vertices.push_back(
                        {source.positions[v * 3], source.positions[v * 3 + 1], source.positions[v * 3 + 2]});
                }
                cooked.indices.push_back(static_cast<uint32_t>(local[v]));
            }
        }
        if (cooked.indices.empty())
            continue;
        const std::string name = SubMeshName(source, names, m);
        XPhysXMemoryStream stream;
        if (!PhysWriteCookedTriangleMesh(cooked, stream)) {
            error = name + ": the collision mesh is past the cooked format's limits";
            return false;
        }
        XCookedMeshRecord record;
        record.name = name.c_str();
        record.kind = COOKED_TRIANGLE_MESH;
        record.bytes.SetSize(static_cast<int>(stream.GetSize()));
        std::memcpy(record.bytes.GetData(), stream.GetData(), stream.GetSize());
        shared.GetPhysicsRecords().Add(record);
    }
    return true;
}

// One render sub-mesh per material that has triangles, each over the vertices its triangles
// use, drawn with that material.
void AddRenderMeshes(const MeshSource& source, XMeshObject& out, const MaterialList* list)
{
    const DeviceScope device;
    const std::vector<std::string> names = MaterialNames(source);
    std::vector<XMaterial*> materials;
    for (const std::string& name : names) {
        materials.push_back(MakeMaterial(name, list));
        out.AddMaterial(materials.back());
    }
    const size_t triangles = source.indices.size() / 3;
    for (size_t m = 0; m < materials.size(); ++m) {
        std::vector<RenderVertex> vertices;
        std::vector<uint32_t> indices;
        std::vector<float> positions;
        std::vector<int64_t> local(source.VertexCount(), -1);
        for (size_t t = 0; t < triangles; ++t) {
            if (TriangleMaterial(source, t) != m)
                continue;
            // Sources wind their front faces counter-clockwise (as glTF does); the engine's
            // front faces are clockwise.
            for (int k : {0, 2, 1}) {
                const uint32_t v = source.indices[t * 3 + k];
                if (local[v] < 0) {
                    local[v] = static_cast<int64_t>(vertices.size());
                    RenderVertex vertex{};
                    for (int c = 0; c < 3; ++c) {
                        vertex.position[c] = source.positions[v * 3 + c];
                        vertex.normal[c] = source.normals.empty() ? (c == 2 ? 1.0f : 0.0f) : source.normals[v * 3 + c];
                    }
                    for (int c = 0; c < 2 && !source.texCoords.empty(); ++c)
                        vertex.texCoord[c] = source.texCoords[v * 2 + c];
                    vertices.push_back(vertex);
                    positions.insert(positions.end(), vertex.position, vertex.position + 3);
                }
                indices.push_back(static_cast<uint32_t>(local[v]));
            }
        }
        if (indices.empty())
            continue;
        auto* mesh = new XMesh;
        mesh->SetName(SubMeshName(source, names, m).c_str());
        XMeshShared& shared = mesh->GetShared();
        shared.bounds = BoundingSphere(positions);
        shared.geometry = MakeGeometry(vertices, indices);
        mesh->AddMaterial(materials[m]);
        out.AddSubMesh(mesh);
    }
}

}  // namespace

bool BuildMeshObject(const MeshSource& source, XMeshObject& out, std::string& error, const MaterialList* materials)
{
    if (source.indices.empty() || source.positions.empty()) {
        error = source.name + ": no triangles";
        return false;
    }
    out.SetName(source.name.c_str());
    XMeshObjectShared& shared = out.GetShared();
    shared.SetName(source.name.c_str());
    shared.SetSourcePath(source.sourcePath.c_str());

    shared.SetBoundingSphere(BoundingSphere(source.positions));
    if (!source.meshType.empty())
        shared.SetTraitText("Type.Type", source.meshType.c_str());

    if (source.hasModel) {
        std::vector<uint8_t> model;
        if (!AnimWriteModelFile(source.model, model)) {
            error = source.name + ": the model cannot be written";
            return false;
        }
        if (!shared.SetModelBytes(model.data(), static_cast<int>(model.size()))) {
            error = source.name + ": the model file does not read back";
            return false;
        }
        for (const AnimAnimation& animation : source.model.animations) {
            // Requests select the sequence by the animation's own name, and by its class and
            // kind when the source gives them; cycles loop.
            auto* sequence = new XAnimSequence;
            sequence->SetName(animation.GetName().c_str());
            sequence->SetSequenceName(animation.GetName().c_str());
            sequence->SetLoopCount(0);
            for (const SequenceSource& described : source.sequences) {
                if (described.animation != animation.GetName())
                    continue;
                sequence->Set(ANIM_CLASS(described.animClass), ANIM_SEQ(described.animSeq), described.flags);
                sequence->SetLoopCount(described.loopCount);
                break;
            }
            shared.AddAnimSequence(sequence);
        }
        // The sequences take their durations from the model.
        shared.SetModelBytes(model.data(), static_cast<int>(model.size()));
    }

    if (source.collidable) {
        if (!AddCookedMeshes(source, shared, error))
            return false;
        shared.SetTraitText("Collision.Collidable", "true");
        // Placed objects of the mesh collide with its triangles unless they choose a shape.
        if (!shared.SetTraitText("Collidable.Shape", source.collidableShape.c_str())) {
            error = source.name + ": no collidable shape \"" + source.collidableShape + "\"";
            return false;
        }
    }
    AddRenderMeshes(source, out, materials);
    return true;
}

bool BuildMeshFile(const MeshSource& source, std::string& out, std::string& error, const MaterialList* materials)
{
    XMeshObject mesh;
    if (!BuildMeshObject(source, mesh, error, materials))
        return false;
    XFileBuffer buffer;
    XMeshTable::SaveMeshFile(mesh, buffer);
    out.assign(reinterpret_cast<const char*>(buffer.GetBuffer()), buffer.GetPosition());
    return true;
}

bool WriteMeshFiles(const MeshSource& source, const std::string& folder, std::string& error,
                    const MaterialList* materials)
{
    std::string bytes;
    if (!BuildMeshFile(source, bytes, error, materials))
        return false;
    if (!WriteWhole(folder + "/" + source.name + ".bin", bytes.data(), bytes.size(), error))
        return false;
    if (!source.hasModel)
        return true;
    std::vector<uint8_t> model;
    AnimWriteModelFile(source.model, model);
    return WriteWhole(folder + "/" + source.name + ".qanm", model.data(), model.size(), error);
}
