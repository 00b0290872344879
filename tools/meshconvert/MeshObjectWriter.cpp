#include "MeshObjectWriter.h"

#include "anim/XAnimSequence.h"
#include "core/XFileBuffer.h"
#include "physics/XPhysXMemoryStream.h"
#include "platform/physics/PhysCookedMesh.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XMeshTable.h"

#include <cmath>
#include <cstdio>
#include <fstream>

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

}  // namespace

bool BuildMeshObject(const MeshSource& source, XMeshObject& out, std::string& error)
{
    if (source.indices.empty() || source.positions.empty()) {
        error = source.name + ": no triangles";
        return false;
    }
    out.SetName(source.name.c_str());
    XMeshObjectShared& shared = out.GetShared();
    shared.SetName(source.name.c_str());
    shared.SetSourcePath(source.sourcePath.c_str());

    // The sphere around the box of the positions.
    float low[3] = {source.positions[0], source.positions[1], source.positions[2]};
    float high[3] = {low[0], low[1], low[2]};
    for (size_t i = 0; i < source.positions.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            low[k] = std::fmin(low[k], source.positions[i + k]);
            high[k] = std::fmax(high[k], source.positions[i + k]);
        }
    const Vec3 centre{(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
    float radius = 0;
    for (size_t i = 0; i < source.positions.size(); i += 3) {
        const float dx = source.positions[i] - centre.x, dy = source.positions[i + 1] - centre.y,
                    dz = source.positions[i + 2] - centre.z;
        radius = std::fmax(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    shared.SetBoundingSphere(XSphere(centre, radius));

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
            // Requests select the sequence by the animation's own name; the cycles loop.
            auto* sequence = new XAnimSequence;
            sequence->SetName(animation.GetName().c_str());
            sequence->SetSequenceName(animation.GetName().c_str());
            sequence->SetLoopCount(0);
            shared.AddAnimSequence(sequence);
        }
        // The sequences take their durations from the model.
        shared.SetModelBytes(model.data(), static_cast<int>(model.size()));
    }

    if (source.collidable) {
        PhysCookedTriangleMesh cooked;
        for (size_t i = 0; i < source.positions.size(); i += 3)
            cooked.vertices.push_back({source.positions[i], source.positions[i + 1], source.positions[i + 2]});
        cooked.indices = source.indices;
        XPhysXMemoryStream stream;
        if (!PhysWriteCookedTriangleMesh(cooked, stream)) {
            error = source.name + ": the collision mesh is past the cooked format's limits";
            return false;
        }
        XCookedMeshRecord record;
        record.name = source.name.c_str();
        record.kind = COOKED_TRIANGLE_MESH;
        record.bytes.SetSize(static_cast<int>(stream.GetSize()));
        std::memcpy(record.bytes.GetData(), stream.GetData(), stream.GetSize());
        shared.GetPhysicsRecords().Add(record);
        shared.SetTraitText("Collision.Collidable", "true");
        // Placed objects of the mesh collide with its triangles unless they choose a shape.
        shared.SetTraitText("Collidable.Shape", "Triangle Mesh");
    }
    return true;
}

bool BuildMeshFile(const MeshSource& source, std::string& out, std::string& error)
{
    XMeshObject mesh;
    if (!BuildMeshObject(source, mesh, error))
        return false;
    XFileBuffer buffer;
    XMeshTable::SaveMeshFile(mesh, buffer);
    out.assign(reinterpret_cast<const char*>(buffer.GetBuffer()), buffer.GetPosition());
    return true;
}

bool WriteMeshFiles(const MeshSource& source, const std::string& folder, std::string& error)
{
    std::string bytes;
    if (!BuildMeshFile(source, bytes, error))
        return false;
    if (!WriteWhole(folder + "/" + source.name + ".bin", bytes.data(), bytes.size(), error))
        return false;
    if (!source.hasModel)
        return true;
    std::vector<uint8_t> model;
    AnimWriteModelFile(source.model, model);
    return WriteWhole(folder + "/" + source.name + ".qanm", model.data(), model.size(), error);
}
