#pragma once
// A scene with a running physics system and a mesh table of converted procedural meshes (a
// crate with its cooked triangle mesh, a flat ground, and a walking figure), for the tests of
// placed meshes, attachments and the collision objects. The physics system starts before the
// scene (whose scene graph needs it) and stops after it; objects made by a test go before both.

#include "SceneTestSupport.h"

#include "BuiltMesh.h"
#include "MeshObjectWriter.h"
#include "ProceduralShapes.h"
#include "core/XFileBuffer.h"
#include "physics/XSceneGraphPhysX.h"
#include "support/PhysicsTestWorld.h"
#include "render/XMeshObject.h"
#include "render/XMeshTable.h"
#include "render/XRenderTypes.h"
#include "anim/XAnimTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The bytes 'object' saves, and an object of its class read back from them.
template <class T>
std::string SavedBytes(const T& object)
{
    XFileBuffer buffer;
    object.Save(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetBuffer()), buffer.GetPosition());
}
// Lets 'read' read the bytes; how many it left unread.
template <class Read>
size_t ReadBytes(std::string bytes, Read read)
{
    XFileBuffer stream;
    stream.OpenMemory(bytes.data(), bytes.size());
    read(stream);
    return stream.GetRemaining();
}

class PlacedMeshWorld {
public:
    PlacedMeshWorld()
    {
        RegisterAnimTypes();
        RegisterRenderTypes();
        m_savedTable = g_pMeshTable;
        g_pMeshTable = &table;
        AddMesh("Name = crate\nShape = Box\nSize = 2 2 2\n");
        AddMesh("Name = ground\nShape = Grid\nSize = 40 40\nCells = 4 4\n");
        AddMesh("Name = walker\nShape = Figure\nRadius = 0.35\nHeight = 1.8\nStride = 1.4\n");
    }
    ~PlacedMeshWorld()
    {
        g_pMeshTable = m_savedTable;
        for (XMeshObject* mesh : table.GetMeshObjects())
            delete mesh;
    }

    // Converts the shape source, lets 'edit' add to the object (attachments), writes the mesh
    // file and reads it back into the table.
    XMeshObject* AddMesh(const std::string& text, const std::function<void(XMeshObject&)>& edit = {})
    {
        MeshSource source;
        std::string error;
        EXPECT_TRUE(ReadShapeSource(text, source, error)) << error;
        return AddMesh(source, edit);
    }
    // The same for a source the test has built.
    XMeshObject* AddMesh(const MeshSource& source, const std::function<void(XMeshObject&)>& edit = {})
    {
        if (XMeshObject* old = table.Find(source.name.c_str())) {
            table.RemoveMeshObject(old);
            delete old;
        }
        return LoadBuiltMesh(table, source, edit);
    }

    // Actors in the scene's physics scene.
    int ActorCount() const { return CountActors(*fixture.scene.GetSceneGraph()); }
    XSceneGraphPhysX& Graph() const { return *static_cast<XSceneGraphPhysX*>(fixture.scene.GetSceneGraph()); }

    // Runs 'frames' world updates of 1/30 s: the objects' updates, then one physics step.
    void Step(XSceneObject& root, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            fixture.clocks.m_fGameTime += 1.0f / 30.0f;
            ++fixture.clocks.m_nTickCount;
            root.DoUpdate();
            root.DoPostUpdate();
            Graph().SimulateFor(1.0f / 30.0f);
        }
    }

    PhysicsRunning physics;
    SceneFixture fixture;
    XMeshTable table;

private:
    XMeshLookup* m_savedTable = nullptr;
};
