#include "samplebuilder/SampleBuilder.h"

#include "GltfImport.h"
#include "MeshObjectWriter.h"
#include "ProceduralShapes.h"
#include "anim/XAnimTypes.h"
#include "archivepacker/ArchivePacker.h"
#include "audio/XAudioTypes.h"
#include "camera/XAreaPositions.h"
#include "camera/XCameraTypes.h"
#include "camera/XSpline.h"
#include "camera/XSuperCamera.h"
#include "camera/XWaypoints.h"
#include "effectcompiler/EffectCompiler.h"
#include "fx/XParticle.h"
#include "fx/XParticleTypes.h"
#include "core/XMemory.h"
#include "core/XResourcePaths.h"
#include "fontbuilder/FontBuilder.h"
#include "game/actors/XActorTypes.h"
#include "game/enemies/XMonster.h"
#include "game/items/XDestructibleActions.h"
#include "game/items/XInventory.h"
#include "game/items/XItemTypes.h"
#include "hud/XHudLogic.h"
#include "hud/XScrollBoxObject.h"
#include "menus/XMenuTypes.h"
#include "objects/XObjectFileHeader.h"
#include "objects/XObjectModelTypes.h"
#include "objects/XRuntimeType.h"
#include "objects/XTraitRecords.h"
#include "render/XFontSystem.h"
#include "render/XRenderTypes.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceList.h"
#include "samplebuilder/InventoryWriter.h"
#include "samplebuilder/SampleText.h"
#include "samplebuilder/StringTableWriter.h"
#include "soundbuilder/SoundBankSource.h"
#include "core/XFileBuffer.h"
#include "render/XMeshObject.h"
#include "render/XMeshTable.h"
#include "scene/XArea.h"
#include "scene/XAttachment.h"
#include "scene/XDestructible.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XRegion.h"
#include "input/XControlSet.h"
#include "scene/XSceneTypes.h"
#include "scene/XSceneWin32.h"
#include "scene/XSkyBox.h"
#include "scene/XWaypointsSimple.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace sample {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMedia = "media/PC/";

struct Context {
    std::string* error;
    bool Fail(const std::string& reason)
    {
        if (error)
            *error = reason;
        return false;
    }
};

int TypeIdOfName(const std::string& name)
{
    for (int id = 0; id < TypeId::Count; ++id) {
        if (kTypeIdTable[id].name && name == kTypeIdTable[id].name)
            return id;
    }
    return -1;
}

bool ParseFile(const std::string& path, std::vector<std::unique_ptr<Block>>& blocks, Context& context)
{
    std::string text;
    if (!ReadTextFile(path, text))
        return context.Fail(path + ": cannot be read");
    std::string reason;
    if (!ParseBlocks(text, path, blocks, &reason))
        return context.Fail(reason);
    if (blocks.size() != 1)
        return context.Fail(path + ": holds " + std::to_string(blocks.size()) + " top-level blocks, not one");
    return true;
}

std::string Where(const std::string& file, const Block& block)
{
    return file + ":" + std::to_string(block.line) + ": ";
}

// A spline's "CtrlPts": points written "(x y z) (x y z) ...".
bool SetControlPoints(XSpline& spline, const std::string& value, const std::string& where, Context& context)
{
    std::string numbers = value;
    for (char& c : numbers) {
        if (c == '(' || c == ')' || c == ',')
            c = ' ';
    }
    std::istringstream in(numbers);
    TArray<Vec3> points;
    Vec3 p;
    while (in >> p.x) {
        if (!(in >> p.y >> p.z))
            return context.Fail(where + "\"CtrlPts\" are points of three numbers");
        points.Add(p);
    }
    if (!in.eof())
        return context.Fail(where + "\"CtrlPts\" are points of three numbers");
    spline.SetControlPoints(points);
    return true;
}

bool SetValue(XFileObject& object, const std::string& key, const std::string& value, const std::string& where,
              Context& context)
{
    if (auto* spline = dynamic_cast<XSpline*>(&object); spline && key == "CtrlPts")
        return SetControlPoints(*spline, value, where, context);
    // A few keys are stored with a trailing blank, which the text form cannot keep.
    if (!object.SetTraitText(key.c_str(), value.c_str()) && !object.SetTraitText((key + " ").c_str(), value.c_str()))
        return context.Fail(where + "no member \"" + key + "\"");
    return true;
}

bool ApplyBlock(XSceneObject& object, const Block& block, const std::string& file, Context& context,
                const char* const* directives = nullptr, std::vector<std::pair<std::string, std::string>>* found = nullptr);

// "Position <name> { ... }" blocks of an area's start positions, set field by field.
bool ApplyPositions(XAreaPositions& positions, const Block& block, const std::string& file, Context& context)
{
    if (!block.values.empty())
        return context.Fail(Where(file, block) + "start positions hold only Position blocks");
    for (const std::unique_ptr<Block>& child : block.children) {
        if (child->type != "Position")
            return context.Fail(Where(file, *child) + "expected a Position block");
        AREA_POS_DATA entry{};
        for (XTraitTable field = AREA_POS_DATA::TraitFields(); *field; ++field)
            (*field)->SetDefaultRaw(&entry);
        entry.name = child->name.c_str();
        for (const auto& [key, value] : child->values) {
            const TTraitAttributes* match = nullptr;
            for (XTraitTable field = AREA_POS_DATA::TraitFields(); *field; ++field) {
                if ((*field)->GetKey() && key == (*field)->GetKey())
                    match = *field;
            }
            if (!match)
                return context.Fail(Where(file, *child) + "no position field \"" + key + "\"");
            match->ParseText(reinterpret_cast<char*>(&entry) + match->GetLocation(), value.c_str());
        }
        positions.GetEntries().Add(entry);
    }
    return true;
}

// "Waypoint <label> { ... }" blocks of a waypoint graph or list, in index order, set field by
// field; "Connections" is a list of the indices of the waypoints linked to. A simple list's
// waypoint is named after its label unless it sets "WptName". A graph's waypoint may name the
// scene objects that stand as its cover, "Statics = Crate1, Pillar"; 'statics' gets one list
// of names a waypoint (no list for a simple list).
template <class Record>
bool ApplyWaypoints(TArray<Record>& waypoints, const Block& block, const std::string& file, Context& context,
                    std::vector<std::vector<std::string>>* statics = nullptr)
{
    if (!block.values.empty())
        return context.Fail(Where(file, block) + "waypoints hold only Waypoint blocks");
    const int count = static_cast<int>(block.children.size());
    for (const std::unique_ptr<Block>& child : block.children) {
        if (child->type != "Waypoint")
            return context.Fail(Where(file, *child) + "expected a Waypoint block");
        Record entry{};
        for (XTraitTable field = Record::TraitFields(); *field; ++field)
            (*field)->SetDefaultRaw(&entry);
        if constexpr (requires { entry.name; })
            entry.name = child->name.c_str();
        if (statics)
            statics->emplace_back();
        for (const auto& [key, value] : child->values) {
            if (statics && key == "Statics") {
                std::istringstream in(value);
                for (std::string name; std::getline(in, name, ',');) {
                    const size_t first = name.find_first_not_of(' ');
                    const size_t last = name.find_last_not_of(' ');
                    if (first == std::string::npos)
                        return context.Fail(Where(file, *child) + "\"Statics\" are object names separated by commas");
                    statics->back().push_back(name.substr(first, last - first + 1));
                }
                continue;
            }
            if (key == "Connections") {
                std::istringstream numbers(value);
                int index = 0;
                while (numbers >> index) {
                    if (index < 0 || index >= count)
                        return context.Fail(Where(file, *child) + "no waypoint " + std::to_string(index) + " to link to");
                    entry.connections.Add(static_cast<uint16_t>(index));
                }
                if (!numbers.eof())
                    return context.Fail(Where(file, *child) + "\"Connections\" are waypoint numbers");
                continue;
            }
            const TTraitAttributes* match = nullptr;
            for (XTraitTable field = Record::TraitFields(); *field; ++field) {
                if ((*field)->GetKey() && key == (*field)->GetKey())
                    match = *field;
            }
            if (!match)
                return context.Fail(Where(file, *child) + "no waypoint field \"" + key + "\"");
            match->ParseText(reinterpret_cast<char*>(&entry) + match->GetLocation(), value.c_str());
        }
        waypoints.Add(entry);
    }
    return true;
}

// The waypoints of a graph or list, when the block is its "WptCount"; "applied" says whether
// it was.
bool ApplyWaypointBlock(XSceneObject& object, const Block& block, const std::string& file, Context& context,
                        bool& applied)
{
    applied = block.type == "WptCount";
    if (XWaypoints* graph = XCast<XWaypoints>(&object); applied && graph) {
        std::vector<std::vector<std::string>> statics;
        if (!ApplyWaypoints(graph->GetWaypoints(), block, file, context, &statics))
            return false;
        for (size_t i = 0; i < statics.size(); ++i) {
            if (statics[i].empty())
                continue;
            XWaypointStatics* record = graph->MakeStatics(static_cast<int>(i));
            for (const std::string& name : statics[i])
                record->names.Add(XString(name.c_str()));
        }
        return true;
    }
    if (XWaypointsSimple* list = XCast<XWaypointsSimple>(&object); applied && list)
        return ApplyWaypoints(list->GetWaypoints(), block, file, context);
    applied = false;
    return true;
}

// The manager an embedded-member block of 'object' names; null when it names none.
XObjectMgr* EmbeddedManager(XSceneObject& object, const std::string& key)
{
    if (XAreaBase* area = XCast<XAreaBase>(&object)) {
        if (key == "Terrains")
            return &area->GetTerrains();
        if (key == "Lights")
            return &area->GetLights();
        if (key == "Objects")
            return &area->GetObjects();
    }
    if (XScene* scene = XCast<XScene>(&object)) {
        if (key == "HudScreens")
            return &scene->GetHudScreens();
        if (key == "Interface")
            return &scene->GetFrontEnds();
        if (key == "Templates")
            return &scene->GetTemplates();
        if (key == "HudLights")
            return &scene->GetHudLights();
        if (key == "Party")
            return &scene->GetParty();
    }
    return nullptr;
}

bool AddChildren(XObjectMgr& manager, const Block& block, const std::string& file, Context& context);

template <class T>
std::unique_ptr<T> CreateRuleObject(const Block& block, const std::string& file, Context& context);

// "XHudLogic <label> { ... XHudBehavior <label> { ... } }" inside an interface element: a logic
// of the element with its behaviours, each set by text and holding blocks of its HUD actions.
bool AddHudLogic(XHudLogicMgr& logics, const Block& block, const std::string& file, Context& context)
{
    auto logic = std::make_unique<XHudLogic>();
    logic->SetLabel(block.name.c_str());
    for (const auto& [key, value] : block.values)
        if (!SetValue(*logic, key, value, Where(file, block), context))
            return false;
    for (const std::unique_ptr<Block>& child : block.children) {
        if (child->type != "XHudBehavior")
            return context.Fail(Where(file, *child) + "a logic holds only XHudBehavior blocks");
        auto behavior = std::make_unique<XHudBehavior>();
        behavior->SetLabel(child->name.c_str());
        for (const auto& [key, value] : child->values)
            if (!SetValue(*behavior, key, value, Where(file, *child), context))
                return false;
        for (const std::unique_ptr<Block>& actionBlock : child->children) {
            std::unique_ptr<XHudAction> action = CreateRuleObject<XHudAction>(*actionBlock, file, context);
            if (!action)
                return false;
            behavior->AddAction(action.release());
        }
        logic->AddBehavior(behavior.release());
    }
    logics.GetLogics().AddTail(TAutoPtr<XHudLogic>(logic.release()));
    return true;
}

bool SetAreaAtmosphere(XAreaBase& area, const Block& block, const std::string& file, Context& context);
bool AddObject(XObjectMgr& manager, const Block& block, const std::string& file, Context& context);

// A typed rule object of a destructible (a modifier or an action) of the block's class.
template <class T>
std::unique_ptr<T> CreateRuleObject(const Block& block, const std::string& file, Context& context)
{
    const int typeId = TypeIdOfName(block.type);
    std::unique_ptr<XFileObjectTyped> created(typeId >= 0 && XRuntimeType::Get(typeId).create ? CreateObjectByTypeId(typeId)
                                                                                              : nullptr);
    if (!created || !DynamicCast(created.get(), T::kTypeId)) {
        context.Fail(Where(file, block) + "no class \"" + block.type + "\" to create here");
        return nullptr;
    }
    std::unique_ptr<T> object(static_cast<T*>(created.release()));
    object->SetName(block.name.c_str());
    for (const auto& [key, value] : block.values) {
        // The gib names are an array, which has no text form: a list separated by commas.
        if (auto* gibs = dynamic_cast<XDestructibleActionSpawnGibs*>(object.get()); gibs && key == "Gib Meshes.Name") {
            std::vector<std::string> names;
            std::istringstream in(value);
            for (std::string name; std::getline(in, name, ',');)
                names.push_back(name.substr(name.find_first_not_of(' ') == std::string::npos ? name.size()
                                                                                            : name.find_first_not_of(' ')));
            for (int i = 0; i < XDestructibleActionSpawnGibs::kNameCount; ++i)
                gibs->SetGibName(i, i < static_cast<int>(names.size()) ? names[i].c_str() : "");
            continue;
        }
        if (!SetValue(*object, key, value, Where(file, block), context))
            return nullptr;
    }
    if (!block.children.empty()) {
        context.Fail(Where(file, block) + "\"" + block.type + "\" holds no blocks");
        return nullptr;
    }
    return object;
}

// "XDestructible <name> { ... }" inside a placed mesh: its values, then blocks of modifiers and
// of XDestructibleRule, each rule holding blocks of its actions, in order.
bool AddDestructible(XPlacedObjectMesh& mesh, const Block& block, const std::string& file, Context& context)
{
    auto destructible = std::make_unique<XDestructible>();
    destructible->SetName(block.name.c_str());
    for (const auto& [key, value] : block.values)
        if (!SetValue(*destructible, key, value, Where(file, block), context))
            return false;
    destructible->SetHealth(static_cast<float>(destructible->GetStartHealth()));
    for (const std::unique_ptr<Block>& child : block.children) {
        if (child->type != "XDestructibleRule") {
            auto modifier = CreateRuleObject<XDestructibleModifier>(*child, file, context);
            if (!modifier)
                return false;
            destructible->AddModifier(modifier.release());
            continue;
        }
        auto rule = std::make_unique<XDestructibleRule>();
        rule->SetName(child->name.c_str());
        for (const auto& [key, value] : child->values)
            if (!SetValue(*rule, key, value, Where(file, *child), context))
                return false;
        for (const std::unique_ptr<Block>& actionBlock : child->children) {
            auto action = CreateRuleObject<XDestructibleAction>(*actionBlock, file, context);
            if (!action)
                return false;
            rule->AddAction(action.release());
        }
        destructible->AddRule(rule.release());
    }
    mesh.AddDestructible(destructible.release());
    return true;
}

// "Control Sets { XControlSet <name> { ... } }" inside the scene: its gamepad control sets in
// order, the first the default. A set takes "Display Name" and one "Control Set.<action> =
// <control>" line an action; an action named twice, or a name that is no action or control,
// stops the build.
bool AddControlSets(XScene& scene, const Block& block, const std::string& file, Context& context)
{
    if (!block.values.empty())
        return context.Fail(Where(file, block) + "control sets hold only XControlSet blocks");
    for (const std::unique_ptr<Block>& child : block.children) {
        if (child->type != "XControlSet" || child->name.empty())
            return context.Fail(Where(file, *child) + "expected an XControlSet block with a name");
        if (!child->children.empty())
            return context.Fail(Where(file, *child) + "a control set holds no blocks");
        auto set = std::make_unique<XControlSet>();
        set->SetName(child->name.c_str());
        std::vector<std::string> seen;
        for (const auto& [key, value] : child->values) {
            if (!XControlSet::IsControlKey(key.c_str())) {
                if (!SetValue(*set, key, value, Where(file, *child), context))
                    return false;
                continue;
            }
            if (std::find(seen.begin(), seen.end(), key) != seen.end())
                return context.Fail(Where(file, *child) + "\"" + key + "\" is given twice");
            seen.push_back(key);
            XString error;
            if (!set->SetControlText(key.c_str(), value.c_str(), error))
                return context.Fail(Where(file, *child) + error.GetText());
        }
        scene.GetControlSets().AddTail(TAutoPtr<XFileObjectTyped>(set.release()));
    }
    return true;
}

bool ApplyBlock(XSceneObject& object, const Block& block, const std::string& file, Context& context,
                const char* const* directives, std::vector<std::pair<std::string, std::string>>* found)
{
    for (const auto& [key, value] : block.values) {
        bool directive = false;
        for (const char* const* d = directives; d && *d; ++d) {
            if (key == *d) {
                found->emplace_back(key, value);
                directive = true;
            }
        }
        if (!directive && !SetValue(object, key, value, Where(file, block), context))
            return false;
    }
    for (const std::unique_ptr<Block>& child : block.children) {
        if (XScene* scene = XCast<XScene>(&object); scene && child->type == "Control" && child->name == "Sets") {
            if (!AddControlSets(*scene, *child, file, context))
                return false;
            continue;
        }
        if (XPlacedObjectMesh* mesh = XCast<XPlacedObjectMesh>(&object); mesh && child->type == "XDestructible") {
            if (!AddDestructible(*mesh, *child, file, context))
                return false;
            continue;
        }
        if (child->name.empty()) {
            if (XAreaBase* area = XCast<XAreaBase>(&object); area && child->type == "Area_Positions") {
                XAreaPositions* positions = XAreaPositions::Of(area);
                if (!positions)
                    return context.Fail(Where(file, *child) + "the area holds no start positions");
                if (!ApplyPositions(*positions, *child, file, context))
                    return false;
                continue;
            }
            // A super camera's own spline, target and path.
            if (XSuperCamera* super = XCast<XSuperCamera>(&object)) {
                if (XSceneObject* sub = super->GetSubObject(child->type.c_str())) {
                    if (!ApplyBlock(*sub, *child, file, context))
                        return false;
                    continue;
                }
            }
            bool waypoints = false;
            if (!ApplyWaypointBlock(object, *child, file, context, waypoints))
                return false;
            if (waypoints)
                continue;
            XObjectMgr* manager = EmbeddedManager(object, child->type);
            if (!manager)
                return context.Fail(Where(file, *child) + "no embedded member \"" + child->type + "\"");
            if (!AddChildren(*manager, *child, file, context))
                return false;
            continue;
        }
        // A scroll box's columns, in order: "XColumnSpec <name> { Column.Width = ... }".
        if (XScrollBoxObject* box = XCast<XScrollBoxObject>(&object); box && child->type == "XColumnSpec") {
            auto column = std::make_unique<XColumnSpec>();
            column->SetName(child->name.c_str());
            for (const auto& [key, value] : child->values)
                if (!SetValue(*column, key, value, Where(file, *child), context))
                    return false;
            if (!child->children.empty())
                return context.Fail(Where(file, *child) + "a column holds no blocks");
            box->GetColumns().AddTail(TAutoPtr<XColumnSpec>(column.release()));
            continue;
        }
        if (XHudLogicMgr* logics = object.GetHudLogicMgr(); logics && child->type == "XHudLogic") {
            if (!AddHudLogic(*logics, *child, file, context))
                return false;
            continue;
        }
        if (XAreaBase* area = XCast<XAreaBase>(&object); area && (child->type == "XSkyBox" || child->type == "XFogObject")) {
            if (!SetAreaAtmosphere(*area, *child, file, context))
                return false;
            continue;
        }
        XObjectMgr* manager = XCast<XObjectMgr>(&object);
        if (!manager)
            return context.Fail(Where(file, *child) + "\"" + object.GetName() + "\" holds no objects");
        if (!AddObject(*manager, *child, file, context))
            return false;
    }
    return true;
}

// An area's sky box or fog object, named blocks of those classes inside the area's block.
bool SetAreaAtmosphere(XAreaBase& area, const Block& block, const std::string& file, Context& context)
{
    const bool sky = block.type == "XSkyBox";
    if (sky ? area.GetSkyBox() != nullptr : area.GetFog() != nullptr)
        return context.Fail(Where(file, block) + "an area has one \"" + block.type + "\"");
    std::unique_ptr<XSceneObject> object(sky ? static_cast<XSceneObject*>(new XSkyBox) : new XFogObject);
    object->SetName(block.name.c_str());
    if (!block.children.empty())
        return context.Fail(Where(file, block) + "\"" + block.type + "\" holds no objects");
    if (!ApplyBlock(*object, block, file, context))
        return false;
    if (sky)
        area.SetSkyBox(static_cast<XSkyBox*>(object.release()));
    else
        area.SetFog(static_cast<XFogObject*>(object.release()));
    return true;
}

bool AddObject(XObjectMgr& manager, const Block& block, const std::string& file, Context& context)
{
    const int typeId = TypeIdOfName(block.type);
    if (typeId < 0 || !XRuntimeType::Get(typeId).create)
        return context.Fail(Where(file, block) + "no class \"" + block.type + "\" to create");
    std::unique_ptr<XFileObjectTyped> created(CreateObjectByTypeId(typeId));
    XSceneObject* object = XCast<XSceneObject>(created.get());
    if (!object)
        return context.Fail(Where(file, block) + "\"" + block.type + "\" is not a scene object");
    object->SetName(block.name.c_str());
    if (!ApplyBlock(*object, block, file, context))
        return false;
    created.release();
    manager.AddChild(object);
    return true;
}

// An embedded manager's own traits ("Lighting.Environment" of a container), then its objects.
bool AddChildren(XObjectMgr& manager, const Block& block, const std::string& file, Context& context)
{
    for (const auto& [key, value] : block.values)
        if (!SetValue(manager, key, value, Where(file, block), context))
            return false;
    for (const std::unique_ptr<Block>& child : block.children) {
        if (!AddObject(manager, *child, file, context))
            return false;
    }
    return true;
}

// The object of the one top-level block, created by its type and named by it.
template <class T>
std::unique_ptr<T> CreateTopObject(const Block& block, const std::string& file, Context& context)
{
    const int typeId = TypeIdOfName(block.type);
    if (typeId < 0 || !XRuntimeType::Get(typeId).create) {
        context.Fail(Where(file, block) + "no class \"" + block.type + "\" to create");
        return nullptr;
    }
    std::unique_ptr<XFileObjectTyped> created(CreateObjectByTypeId(typeId));
    if (!XCast<T>(created.get())) {
        context.Fail(Where(file, block) + "\"" + block.type + "\" is not the kind this file holds");
        return nullptr;
    }
    std::unique_ptr<T> object(static_cast<T*>(created.release()));
    object->SetName(block.name.c_str());
    return object;
}

bool SafeFolderName(const std::string& name)
{
    return !name.empty() && name.find("..") == std::string::npos && name.find('/') == std::string::npos
        && name.back() == '\\' && name.find('\\') == name.size() - 1;
}

std::string PosixFolder(const std::string& engineFolder)
{
    return engineFolder.substr(0, engineFolder.size() - 1);
}

struct TextureSource {
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t argb = 0xFFFFFFFFu;
    // A cube map: the four sides of 'argb', the top and bottom faces of their own colours.
    bool cube = false;
    uint32_t top = 0xFFFFFFFFu;
    uint32_t bottom = 0xFFFFFFFFu;
    // An interface image: a TGA in the interface folder, with an optional border over the
    // outer third of each side (the corners and edges of a frame).
    bool interface = false;
    bool bordered = false;
    uint32_t border = 0xFFFFFFFFu;
    // A glow: 'argb' at the centre, fading to nothing at the edge of the inscribed circle.
    bool radial = false;
    // A texture atlas or a gauge's two halves: "Cells = columns rows" and one "Cell Color" a
    // cell, row by row from the top.
    uint32_t columns = 1;
    uint32_t rows = 1;
    std::vector<uint32_t> cellColours;

    std::vector<uint8_t> Make() const
    {
        if (interface)
            return MakeInterfaceTga(width, height, argb, bordered ? border : argb);
        if (!cellColours.empty())
            return MakeCellsDds(width, height, columns, rows, cellColours);
        if (radial)
            return MakeRadialDds(width, height, argb);
        return cube ? MakeCubeDds(width, argb, top, bottom) : MakeSolidDds(width, height, argb);
    }
};

bool ReadColor(std::istringstream& in, uint32_t& argb)
{
    unsigned r = 255, g = 255, b = 255, a = 255;
    in >> r >> g >> b >> a;
    argb = (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
    return true;
}

// The top-level blocks of a source file.
bool ReadBlocks(const std::string& path, std::vector<std::unique_ptr<Block>>& blocks, Context& context)
{
    std::string text;
    if (!ReadTextFile(path, text))
        return context.Fail(path + ": cannot be read");
    std::string reason;
    if (!ParseBlocks(text, path, blocks, &reason))
        return context.Fail(reason);
    return true;
}

bool ReadTextures(const std::string& path, std::map<std::string, TextureSource>& textures, Context& context)
{
    std::vector<std::unique_ptr<Block>> blocks;
    if (!ReadBlocks(path, blocks, context))
        return false;
    for (const std::unique_ptr<Block>& block : blocks) {
        if (block->type != "Texture" || block->name.empty())
            return context.Fail(Where(path, *block) + "expected \"Texture <name> {\"");
        TextureSource source;
        for (const auto& [key, value] : block->values) {
            std::istringstream in(value);
            if (key == "Size") {
                in >> source.width >> source.height;
            } else if (key == "Color") {
                ReadColor(in, source.argb);
            } else if (key == "Top Color") {
                ReadColor(in, source.top);
            } else if (key == "Bottom Color") {
                ReadColor(in, source.bottom);
            } else if (key == "Cube") {
                source.cube = value == "true";
            } else if (key == "Radial") {
                source.radial = value == "true";
            } else if (key == "Interface") {
                source.interface = value == "true";
            } else if (key == "Border Color") {
                source.bordered = true;
                ReadColor(in, source.border);
            } else if (key == "Cells") {
                in >> source.columns >> source.rows;
            } else if (key == "Cell Color") {
                ReadColor(in, source.cellColours.emplace_back());
            } else {
                return context.Fail(Where(path, *block) + "no texture field \"" + key + "\"");
            }
            if (!in && !in.eof())
                return context.Fail(Where(path, *block) + "bad value for \"" + key + "\"");
        }
        if (source.width == 0 || source.height == 0 || source.width > 1024 || source.height > 1024)
            return context.Fail(Where(path, *block) + "a texture is 1 to 1024 pixels a side");
        if (source.cube && source.width != source.height)
            return context.Fail(Where(path, *block) + "a cube texture is square");
        if (source.cube && source.interface)
            return context.Fail(Where(path, *block) + "an interface image is flat");
        if (source.radial && (source.cube || source.interface))
            return context.Fail(Where(path, *block) + "a radial glow is a flat texture");
        if (!source.cellColours.empty() || source.columns != 1 || source.rows != 1) {
            if (source.cube || source.interface || source.columns == 0 || source.rows == 0 ||
                source.columns > source.width || source.rows > source.height ||
                source.cellColours.size() != size_t(source.columns) * source.rows)
                return context.Fail(Where(path, *block) +
                                    "a texture of cells is flat, has one \"Cell Color\" a cell and at most a cell a pixel");
        }
        textures[block->name] = source;
    }
    return true;
}

struct FontSource {
    int slot = -1;
    std::string face;
    int size = 0;
};

// Where the builder finds the TrueType faces fonts.txt names: QDV_FONT_FACES, else the folder
// Debian's DejaVu package installs.
std::string FontFaceFolder()
{
    const char* folder = std::getenv("QDV_FONT_FACES");
    return folder && *folder ? folder : "/usr/share/fonts/truetype/dejavu";
}

bool ReadFonts(const std::string& path, std::map<std::string, FontSource>& fonts, Context& context)
{
    std::vector<std::unique_ptr<Block>> blocks;
    if (!ReadBlocks(path, blocks, context))
        return false;
    bool slots[kFontCount] = {};
    for (const std::unique_ptr<Block>& block : blocks) {
        if (block->type != "Font" || block->name.empty() || block->name.find_first_of("/\\. ") != std::string::npos)
            return context.Fail(Where(path, *block) + "expected \"Font <name> {\" with a plain name");
        FontSource source;
        for (const auto& [key, value] : block->values) {
            std::istringstream in(value);
            if (key == "Slot")
                in >> source.slot;
            else if (key == "Face")
                in >> source.face;
            else if (key == "Size")
                in >> source.size;
            else
                return context.Fail(Where(path, *block) + "no font field \"" + key + "\"");
            if (!in && !in.eof())
                return context.Fail(Where(path, *block) + "bad value for \"" + key + "\"");
        }
        if (source.slot < 0 || source.slot >= kFontCount || slots[source.slot])
            return context.Fail(Where(path, *block) + "each font takes its own slot of 0 to 11");
        if (source.face.empty() || source.face.find('/') != std::string::npos || source.size < 4 || source.size > 256)
            return context.Fail(Where(path, *block) + "a font has a face file name and a size of 4 to 256");
        slots[source.slot] = true;
        fonts[block->name] = source;
    }
    return true;
}

class Output {
public:
    // 'tree' names the output's sub-folder, which the reported names begin with.
    Output(const std::string& output, const std::string& tree, BuildResult* result)
        : m_folder(output + "/" + tree), m_tree(tree), m_result(result)
    {
    }

    bool Write(const std::string& relative, const std::vector<uint8_t>& bytes, Context& context)
    {
        const fs::path path = fs::path(m_folder) / relative;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        const fs::path temporary = path.string() + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out)
                return context.Fail(path.string() + ": cannot be written");
        }
        fs::rename(temporary, path, ec);
        if (ec)
            return context.Fail(path.string() + ": cannot be replaced");
        if (m_result)
            m_result->files.emplace_back(m_tree + "/" + relative, bytes);
        return true;
    }

private:
    std::string m_folder;
    std::string m_tree;
    BuildResult* m_result;
};

// The effects: each source as it is for the loose files, and its binary form in the
// archive's group "Startup" under its bare name, which archive mode loads at start.
bool AddEffects(const fs::path& folder, packer::ArchivePacker& packer, Output& loose, Context& context)
{
    std::error_code ec;
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".fx")
            sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    for (const fs::path& path : sources) {
        std::string text;
        if (!ReadTextFile(path.string(), text))
            return context.Fail(path.string() + ": cannot be read");
        std::vector<uint8_t> binary;
        std::string error;
        if (!effectcompiler::CompileEffectText(text, path.string(), binary, error))
            return context.Fail(error);
        if (!loose.Write(std::string(kMedia) + "effects/" + path.filename().string(), std::vector<uint8_t>(text.begin(), text.end()), context))
            return false;
        if (!packer.AddEntry("Startup", path.stem().string(), RESOURCE_RAW, std::move(binary), &error))
            return context.Fail(error);
    }
    return true;
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The archive group that holds an area list record ("Dock", "Dock_bins") of a region.
std::string AreaGroup(const std::string& region, const std::string& record)
{
    return region + "_" + record;
}

// The materials the mesh sources name ("materials.txt"; none without the file).
bool ReadMaterials(const std::string& path, MaterialList& materials, Context& context)
{
    std::error_code failure;
    if (!fs::exists(path, failure))
        return true;
    std::string text, reason;
    if (!ReadTextFile(path, text))
        return context.Fail(path + ": cannot be read");
    if (!ReadMaterialList(text, materials, reason))
        return context.Fail(path + ": " + reason);
    return true;
}

// The mesh file of a source, with the attachments of its attachment file (meshes/attachments/
// <mesh>.txt, one "XAttachment... <name> { traits }" block each) when there is one.
bool BuildMeshBytes(const MeshSource& source, const MaterialList& materials, const fs::path& attachmentFile,
                    std::string& bytes, std::string& reason, Context& context)
{
    XMeshObject mesh;
    if (!BuildMeshObject(source, mesh, reason, &materials))
        return false;
    std::error_code failure;
    if (fs::is_regular_file(attachmentFile, failure)) {
        std::vector<std::unique_ptr<Block>> blocks;
        if (!ReadBlocks(attachmentFile.string(), blocks, context))
            return false;
        const std::string file = attachmentFile.string();
        for (const std::unique_ptr<Block>& block : blocks) {
            const int typeId = TypeIdOfName(block->type);
            std::unique_ptr<XFileObjectTyped> created(
                typeId >= 0 && XRuntimeType::Get(typeId).create ? CreateObjectByTypeId(typeId) : nullptr);
            auto* attachment = dynamic_cast<XAttachment*>(created.get());
            if (!attachment || !block->children.empty()) {
                reason = Where(file, *block) + "\"" + block->type + "\" is not an attachment of a mesh";
                return false;
            }
            attachment->SetAttachmentName(block->name.c_str());
            for (const auto& [key, value] : block->values)
                if (!SetValue(*attachment, key, value, Where(file, *block), context))
                    return false;
            mesh.AddAttachment(created.release());
        }
    }
    XFileBuffer buffer;
    XMeshTable::SaveMeshFile(mesh, buffer);
    bytes.assign(reinterpret_cast<const char*>(buffer.GetBuffer()), buffer.GetPosition());
    return true;
}

// The mesh files of every source in meshes/ (procedural shapes as ".txt", glTF as ".gltf" or
// ".glb"), by mesh name.
bool ReadMeshes(const fs::path& folder, const MaterialList& materials,
                std::map<std::string, std::vector<uint8_t>>& meshes, Context& context)
{
    std::error_code failure;
    if (!fs::is_directory(folder, failure))
        return true;
    std::vector<fs::path> sources;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure))
        sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    for (const fs::path& path : sources) {
        const std::string extension = path.extension().string();
        MeshSource source;
        std::string reason;
        bool read = false;
        if (extension == ".gltf" || extension == ".glb") {
            read = ImportGltfFile(path.string(), source, reason);
        } else if (extension == ".txt") {
            std::string text;
            read = ReadTextFile(path.string(), text) && ReadShapeSource(text, source, reason);
        } else {
            continue;
        }
        source.sourcePath = path.filename().string();
        std::string bytes;
        if (!read ||
            !BuildMeshBytes(source, materials, folder / "attachments" / (source.name + ".txt"), bytes, reason, context))
            return context.Fail(path.string() + ": " + reason);
        if (meshes.count(source.name))
            return context.Fail(path.string() + ": a second mesh named \"" + source.name + "\"");
        meshes[source.name] = std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    return true;
}

// particles.txt: one "XParticle <name> { key = value ... }" block a definition, its traits set
// by text over the defaults; each is written as a particle file.
bool ReadParticles(const std::string& path, std::map<std::string, std::vector<uint8_t>>& particles, Context& context)
{
    std::string text;
    if (!ReadTextFile(path, text))
        return true;  // a sample without particles
    std::vector<std::unique_ptr<Block>> blocks;
    std::string reason;
    if (!ParseBlocks(text, path, blocks, &reason))
        return context.Fail(reason);
    for (const std::unique_ptr<Block>& block : blocks) {
        const bool plainName = !block->name.empty() && std::all_of(block->name.begin(), block->name.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        });
        if (block->type != "XParticle" || !plainName)
            return context.Fail(Where(path, *block) + "a particle is an \"XParticle <name>\" block, its name letters, digits and _");
        XParticle particle;
        for (const auto& [key, value] : block->values)
            if (!SetValue(particle, key, value, Where(path, *block), context))
                return false;
        particles[block->name] = WriteParticleFile(particle, block->name);
    }
    return true;
}

// A list's pictures go into 'group', its binaries (meshes, particles) into 'bins', as the game
// asks for them: "Global_Tex" then "Global", an area's group then the same with "_bins",
// "interface_tex" then "interface_bins". Both groups are made, empty or not.
bool AddListToArchive(packer::ArchivePacker& packer, const std::string& group, const std::string& bins,
                      const XResourceList& list,
                      const std::map<std::string, TextureSource>& textures,
                      const std::map<std::string, std::vector<uint8_t>>& meshes,
                      const std::map<std::string, std::vector<uint8_t>>& particles, std::map<std::string, bool>& used,
                      std::map<std::string, bool>& usedMeshes, Context& context)
{
    static const struct {
        int list;
        int kind;
    } kKinds[] = {
        {RESOURCE_LIST_SKYBOX_TEXTURES, RESOURCE_SKYBOX_TEXTURE},
        {RESOURCE_LIST_CUBE_TEXTURES, RESOURCE_CUBE_TEXTURE},
        {RESOURCE_LIST_TEXTURES, RESOURCE_TEXTURE},
        {RESOURCE_LIST_INTERFACE_TEXTURES, RESOURCE_INTERFACE_TEXTURE},
    };
    packer.AddGroup(group);
    packer.AddGroup(bins);
    for (const auto& kind : kKinds) {
        for (const XString& name : list.GetList(kind.list)) {
            const auto found = textures.find(name.GetText());
            if (found == textures.end())
                return context.Fail(std::string("resources.txt names the texture \"") + name.GetText()
                                    + "\", which textures.txt does not describe");
            // An interface picture is a file of the interface folder, a texture one of the
            // textures folder: the list names each where the game looks for it.
            if (found->second.interface != (kind.kind == RESOURCE_INTERFACE_TEXTURE))
                return context.Fail(std::string("resources.txt lists \"") + name.GetText() + "\" under "
                                    + (found->second.interface ? "textures, but it is an interface image"
                                                               : "InterfaceTextures, but it is no interface image"));
            used[found->first] = true;
            std::string reason;
            if (!packer.AddEntry(group, name.GetText(), kind.kind,
                                 found->second.Make(), &reason))
                return context.Fail(reason);
        }
    }
    for (const XString& name : list.GetList(RESOURCE_LIST_RTGS)) {
        const auto found = meshes.find(name.GetText());
        if (found == meshes.end())
            return context.Fail(std::string("resources.txt names the mesh \"") + name.GetText()
                                + "\", which no source in meshes/ makes");
        usedMeshes[found->first] = true;
        std::string reason;
        // Under its file's name, as the particles are: a texture, an effect or a mesh may share
        // a bare name, and the game finds a mesh by the name inside it.
        if (!packer.AddEntry(bins, std::string("rtgbin\\") + name.GetText() + ".bin", RESOURCE_MESH, found->second,
                             &reason))
            return context.Fail(reason);
    }
    for (const XString& name : list.GetList(RESOURCE_LIST_PARTICLES)) {
        const auto found = particles.find(name.GetText());
        if (found == particles.end())
            return context.Fail(std::string("resources.txt names the particle \"") + name.GetText()
                                + "\", which particles.txt does not describe");
        std::string reason;
        if (!packer.AddEntry(bins, std::string("particles\\") + name.GetText() + ".bin", RESOURCE_PARTICLE,
                             found->second, &reason))
            return context.Fail(reason);
    }
    if (list.GetList(RESOURCE_LIST_LOCALIZED_INTERFACE_TEXTURES).GetCount() > 0)
        return context.Fail("resources.txt: the sample builder makes no localized interface images");
    return true;
}

}  // namespace

std::vector<uint8_t> MakeInterfaceTga(uint32_t width, uint32_t height, uint32_t argb, uint32_t border)
{
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;   // uncompressed true colour
    out[12] = static_cast<uint8_t>(width & 0xFF);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height & 0xFF);
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = 32;
    out[17] = 0x28;   // 8 alpha bits, rows from the top
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const bool edge = x < width / 3 || x >= width - width / 3 || y < height / 3 || y >= height - height / 3;
            const uint32_t colour = edge ? border : argb;
            out.push_back(static_cast<uint8_t>(colour & 0xFF));
            out.push_back(static_cast<uint8_t>((colour >> 8) & 0xFF));
            out.push_back(static_cast<uint8_t>((colour >> 16) & 0xFF));
            out.push_back(static_cast<uint8_t>(colour >> 24));
        }
    }
    return out;
}

std::vector<uint8_t> BufferBytes(const XFileBuffer& buffer)
{
    const uint8_t* data = buffer.GetBuffer();
    return std::vector<uint8_t>(data, data + buffer.GetPosition());
}

std::vector<uint8_t> WriteRegionFile(const XRegionBase& region, const std::vector<std::string>& areaFileNames)
{
    XFileBuffer buffer;
    WriteObjectFileHeader(buffer);
    region.SaveRecord(buffer);
    buffer.WriteValue(static_cast<int32_t>(areaFileNames.size()));
    for (const std::string& name : areaFileNames)
        buffer.WriteString(XString(name.c_str()));
    return BufferBytes(buffer);
}

std::vector<uint8_t> WriteAreaFile(const XAreaBase& area)
{
    XFileBuffer buffer;
    WriteObjectFileHeader(buffer);
    area.Save(buffer);
    return BufferBytes(buffer);
}

std::vector<uint8_t> WriteParticleFile(const XParticle& particle, const std::string& name)
{
    XFileBuffer buffer;
    buffer.Write(XParticle::kMagic, sizeof XParticle::kMagic);
    buffer.Write32(XParticle::kFileVersion);
    buffer.Write32(static_cast<uint32_t>(XParticle::kTypeId));
    buffer.WriteString(XString(name.c_str()));
    particle.SaveTraits(buffer);
    return BufferBytes(buffer);
}

std::vector<uint8_t> WriteSceneFile(const XScene& scene)
{
    XFileBuffer buffer;
    WriteObjectFileHeader(buffer);
    scene.Save(buffer);
    return BufferBytes(buffer);
}

namespace {

// An uncompressed A8R8G8B8 DDS header of one level; 'caps2' marks cube maps.
void PutDdsHeader(std::vector<uint8_t>& out, uint32_t width, uint32_t height, uint32_t caps, uint32_t caps2)
{
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(0x20534444);  // "DDS "
    put(124);
    put(0x1007);      // caps, height, width, pixel format
    put(height);
    put(width);
    put(width * 4);   // pitch
    put(0);
    put(1);           // one level
    for (int i = 0; i < 11; ++i)
        put(0);
    put(32);
    for (uint32_t v : {0x41u, 0u, 32u, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u})
        put(v);
    put(caps);
    put(caps2);
    for (int i = 0; i < 3; ++i)
        put(0);
}

void PutPixels(std::vector<uint8_t>& out, uint32_t count, uint32_t argb)
{
    for (uint32_t i = 0; i < count; ++i) {
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<uint8_t>(argb >> (8 * b)));
    }
}

}  // namespace

std::vector<uint8_t> MakeCubeDds(uint32_t size, uint32_t side, uint32_t top, uint32_t bottom)
{
    constexpr uint32_t kCapsComplexTexture = 0x1008;
    constexpr uint32_t kCaps2AllCubeFaces = 0x200 | 0xFC00;
    std::vector<uint8_t> out;
    PutDdsHeader(out, size, size, kCapsComplexTexture, kCaps2AllCubeFaces);
    // +X, -X, +Y (up), -Y (down), +Z, -Z
    for (uint32_t argb : {side, side, top, bottom, side, side})
        PutPixels(out, size * size, argb);
    return out;
}

std::vector<uint8_t> MakeCellsDds(uint32_t width, uint32_t height, uint32_t columns, uint32_t rows,
                                  const std::vector<uint32_t>& argb)
{
    std::vector<uint8_t> out;
    PutDdsHeader(out, width, height, 0x1000, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t row = std::min(rows - 1, y * rows / height);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t column = std::min(columns - 1, x * columns / width);
            const size_t cell = size_t(row) * columns + column;
            PutPixels(out, 1, cell < argb.size() ? argb[cell] : 0xFFFFFFFFu);
        }
    }
    return out;
}

std::vector<uint8_t> MakeSolidDds(uint32_t width, uint32_t height, uint32_t argb)
{
    std::vector<uint8_t> out;
    PutDdsHeader(out, width, height, 0x1000, 0);
    PutPixels(out, width * height, argb);
    return out;
}

std::vector<uint8_t> MakeRadialDds(uint32_t width, uint32_t height, uint32_t argb)
{
    std::vector<uint8_t> out;
    PutDdsHeader(out, width, height, 0x1000, 0);
    const float cx = width * 0.5f;
    const float cy = height * 0.5f;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const float dx = (x + 0.5f - cx) / cx;
            const float dy = (y + 0.5f - cy) / cy;
            // A squared falloff: bright core, soft rim, zero at and past the circle's edge.
            const float edge = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            const float f = edge * edge;
            auto scale = [f](uint32_t channel) { return uint32_t(std::lround(channel * f)) & 0xFF; };
            PutPixels(out, 1,
                      scale(argb >> 24) << 24 | scale(argb >> 16 & 0xFF) << 16 | scale(argb >> 8 & 0xFF) << 8 |
                          scale(argb & 0xFF));
        }
    }
    return out;
}

std::vector<uint8_t> WriteScriptBundle(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::vector<uint8_t> bytes;
    auto put32 = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    };
    put32(uint32_t(entries.size()));
    for (const auto& [name, chunk] : entries) {
        put32(uint32_t(chunk.size()));
        std::string field = name.substr(0, 259);
        field.resize(260, '\0');
        bytes.insert(bytes.end(), field.begin(), field.end());
    }
    for (const auto& entry : entries)
        bytes.insert(bytes.end(), entry.second.begin(), entry.second.end());
    return bytes;
}

bool BuildScriptBundle(const std::string& scriptFolder, const std::string& keyPrefix, std::vector<uint8_t>& bundle,
                       std::string& error)
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::error_code ec;
    std::vector<fs::path> sources;
    if (fs::is_directory(scriptFolder, ec))
        for (const auto& entry : fs::directory_iterator(scriptFolder, ec))
            if (entry.is_regular_file() && entry.path().extension() == ".lua")
                sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    for (const fs::path& path : sources) {
        std::string text;
        if (!ReadTextFile(path.string(), text))
            return error = path.string() + ": cannot be read", false;
        if (!text.empty() && text[0] == '\x1b')
            return error = path.string() + ": a script is Lua source, not a compiled chunk", false;
        const std::string key = keyPrefix + path.filename().string();
        if (key.size() >= 260)
            return error = path.string() + ": the script's key is longer than 259 characters", false;
        entries.emplace_back(key, text);
    }
    bundle = WriteScriptBundle(entries);
    return true;
}

bool BuildSample(const std::string& sourceFolder, const std::string& outputFolder, BuildResult* result,
                 std::string* error)
{
    Context context{error};
    RegisterObjectModelTypes();
    RegisterAnimTypes();
    RegisterRenderTypes();
    RegisterSceneTypes();
    RegisterAudioTypes();
    RegisterCameraTypes();
    RegisterItemTypes();
    RegisterActorTypes();
    RegisterEnemyTypes();
    RegisterHudTypes();
    RegisterMenuTypes();
    RegisterParticleTypes();
    const fs::path source(sourceFolder);
    const std::string sceneSource = (source / "scene").string();

    std::vector<std::unique_ptr<Block>> sceneBlocks;
    const std::string sceneFile = sceneSource + "/Scene.txt";
    if (!ParseFile(sceneFile, sceneBlocks, context))
        return false;
    const Block& sceneBlock = *sceneBlocks[0];
    if (sceneBlock.type != "XScene")
        return context.Fail(Where(sceneFile, sceneBlock) + "the scene file holds an XScene block");
    XSceneWin32 scene;
    scene.SetName(sceneBlock.name.c_str());
    std::vector<std::pair<std::string, std::string>> regionNames;
    static const char* const kRegionDirective[] = {"Region", nullptr};
    if (!ApplyBlock(scene, sceneBlock, sceneFile, context, kRegionDirective, &regionNames))
        return false;

    // The fonts: the scene names them by slot; their files are made below.
    std::map<std::string, FontSource> fonts;
    if (!ReadFonts((source / "fonts.txt").string(), fonts, context))
        return false;
    for (const auto& [name, font] : fonts)
        scene.SetFontName(font.slot, name.c_str());

    struct AreaOut {
        std::string relative;
        std::unique_ptr<XArea> area;
    };
    // Each area's compiled script bundle, from the Lua sources of its folder's "Scripts".
    std::vector<std::pair<std::string, std::vector<uint8_t>>> bundles;
    std::vector<AreaOut> areas;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> regionFiles;
    for (const auto& [directive, folder] : regionNames) {
        if (!SafeFolderName(folder))
            return context.Fail(sceneFile + ": the region folder \"" + folder + "\" is one name ending with \"\\\"");
        const std::string regionFile = sceneSource + "/" + PosixFolder(folder) + "/Region.txt";
        std::vector<std::unique_ptr<Block>> blocks;
        if (!ParseFile(regionFile, blocks, context))
            return false;
        std::unique_ptr<XRegionBase> region = CreateTopObject<XRegionBase>(*blocks[0], regionFile, context);
        if (!region)
            return false;
        std::vector<std::pair<std::string, std::string>> areaNames;
        static const char* const kAreaDirective[] = {"Area", nullptr};
        if (!ApplyBlock(*region, *blocks[0], regionFile, context, kAreaDirective, &areaNames))
            return false;
        region->SetFileName(folder.c_str());
        std::vector<std::string> areaFolders;
        for (const auto& [areaDirective, areaFolder] : areaNames) {
            if (!SafeFolderName(areaFolder))
                return context.Fail(regionFile + ": the area folder \"" + areaFolder + "\" is one name ending with \"\\\"");
            const std::string areaFile = sceneSource + "/" + PosixFolder(folder) + "/" + PosixFolder(areaFolder) + "/Area.txt";
            std::vector<std::unique_ptr<Block>> areaBlocks;
            if (!ParseFile(areaFile, areaBlocks, context))
                return false;
            std::unique_ptr<XArea> area = CreateTopObject<XArea>(*areaBlocks[0], areaFile, context);
            if (!area || !ApplyBlock(*area, *areaBlocks[0], areaFile, context))
                return false;
            areaFolders.push_back(areaFolder);
            const std::string areaSource = sceneSource + "/" + PosixFolder(folder) + "/" + PosixFolder(areaFolder);
            std::vector<uint8_t> bundle;
            std::string why;
            if (!BuildScriptBundle(areaSource + "/Scripts", std::string(region->GetName()) + "\\" + area->GetName() + "\\Scripts\\",
                                   bundle, why))
                return context.Fail(why);
            bundles.emplace_back(PosixFolder(folder) + "/" + PosixFolder(areaFolder) + "/lua.bin", std::move(bundle));
            areas.push_back({PosixFolder(folder) + "/" + PosixFolder(areaFolder) + "/Area.bin", std::move(area)});
        }
        regionFiles.emplace_back(PosixFolder(folder) + "/Region.bin", WriteRegionFile(*region, areaFolders));
        scene.GetRegions().AddChild(region.release());
    }

    // The scene files, in both trees.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> sceneFiles;
    sceneFiles.emplace_back("Scene.bin", WriteSceneFile(scene));
    // The item store, when the sample has one.
    const std::string inventoryFile = sceneSource + "/Inventory.txt";
    if (fs::exists(inventoryFile)) {
        std::string inventoryText;
        if (!ReadTextFile(inventoryFile, inventoryText))
            return context.Fail(inventoryFile + ": cannot be read");
        std::vector<InventoryEntry> items;
        std::string why;
        if (!ReadInventoryText(inventoryText, inventoryFile, items, why))
            return context.Fail(why);
        sceneFiles.emplace_back(XInventory::kFileName, WriteInventoryFile(items));
    }
    for (auto& file : regionFiles)
        sceneFiles.push_back(std::move(file));
    for (const AreaOut& area : areas)
        sceneFiles.emplace_back(area.relative, WriteAreaFile(*area.area));
    for (auto& bundle : bundles)
        sceneFiles.push_back(std::move(bundle));

    Output loose(outputFolder, "loose", result);
    Output archive(outputFolder, "archive", result);
    for (const auto& [relative, bytes] : sceneFiles) {
        if (!loose.Write(std::string(kMedia) + "scene/" + relative, bytes, context)
            || !archive.Write(std::string(kMedia) + "scene/" + relative, bytes, context))
            return false;
    }

    // The fonts, rendered from their faces, loose in both trees.
    for (const auto& [name, font] : fonts) {
        fontbuild::FontSpec spec;
        spec.facePath = FontFaceFolder() + "/" + font.face;
        spec.pixelSize = font.size;
        fontbuild::BuiltFont built;
        std::string reason;
        if (!fontbuild::BuildFont(spec, built, &reason))
            return context.Fail("fonts.txt: " + reason);
        for (Output* tree : {&loose, &archive}) {
            if (!tree->Write(std::string(kMedia) + "fonts/" + name + ".tga", built.tga, context)
                || !tree->Write(std::string(kMedia) + "fonts/" + name + ".abc", built.abc, context))
                return false;
        }
    }

    // The localized string tables, from strings/<table>.txt, into the dialog folder of both trees.
    for (const char* table : {"Hud", "Dialogs"}) {
        const fs::path tableFile = source / "strings" / (std::string(table) + ".txt");
        if (!fs::exists(tableFile))
            continue;
        std::string tableText;
        if (!ReadTextFile(tableFile.string(), tableText))
            return context.Fail(tableFile.string() + ": cannot be read");
        std::vector<StringTableEntry> entries;
        std::string why;
        if (!ReadStringTableText(tableText, tableFile.string(), entries, why))
            return context.Fail(why);
        const std::vector<uint8_t> bytes = WriteStringTable(entries);
        const std::string name = StringTableFileName(table, GetLanguageNameOf(0));
        for (Output* tree : {&loose, &archive}) {
            if (!tree->Write(std::string(kMedia) + "dialog/" + name, bytes, context))
                return false;
        }
    }

    // The sound content, built from its text sources into the sound folder of both trees.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> soundFiles;
    std::string soundError;
    if (!soundbuilder::BuildFiles((source / "sound").string(), soundFiles, soundError))
        return context.Fail(soundError);
    for (const auto& [name, bytes] : soundFiles) {
        if (!loose.Write("sound/" + name, bytes, context) || !archive.Write("sound/" + name, bytes, context))
            return false;
    }

    // The resources: the list as it is for the loose files, the textures it names, and the
    // same content packed by group.
    std::string listText;
    const std::string listFile = (source / "resources.txt").string();
    if (!ReadTextFile(listFile, listText))
        return context.Fail(listFile + ": cannot be read");
    std::map<std::string, TextureSource> textures;
    if (!ReadTextures((source / "textures.txt").string(), textures, context))
        return false;
    XResourceLists lists;
    lists.ReadText(listText.c_str(), listText.size());
    std::map<std::string, std::vector<uint8_t>> meshes;
    MaterialList materials;
    if (!ReadMaterials((source / "materials.txt").string(), materials, context) ||
        !ReadMeshes(source / "meshes", materials, meshes, context))
        return false;
    std::map<std::string, std::vector<uint8_t>> particles;
    if (!ReadParticles((source / "particles.txt").string(), particles, context))
        return false;
    for (const auto& [name, bytes] : particles) {
        if (!loose.Write(std::string(kMedia) + "particles/" + name + ".bin", bytes, context))
            return false;
    }
    packer::ArchivePacker packer;
    std::map<std::string, bool> used;
    std::map<std::string, bool> usedMeshes;
    auto add = [&](const std::string& group, const std::string& bins, const XResourceList& list) {
        return AddListToArchive(packer, group, bins, list, textures, meshes, particles, used, usedMeshes, context);
    };
    if (!add("Global_Tex", "Global", lists.GetGlobal()))
        return false;
    for (int i = 0; i < lists.GetRegionCount(); ++i) {
        const XResourceRegion& region = lists.GetRegion(i);
        const std::string regionName = region.name.GetText();
        const std::string common = regionName + "_common";
        if (!add(common, common, region.common))
            return false;
        for (const TAutoPtr<XResourceList>& area : region.areas) {
            // A record already named "<area>_bins" is that area's binaries group as it stands.
            const std::string group = AreaGroup(regionName, area->name.GetText());
            const bool binsRecord = group.size() > 5 && group.compare(group.size() - 5, 5, "_bins") == 0;
            if (!add(group, binsRecord ? group : group + "_bins", *area))
                return false;
        }
    }
    // The interface's lists: every HUD's and then every menu's, in one pair of groups.
    for (int i = 0; i < lists.GetHudCount(); ++i)
        if (!add("interface_tex", "interface_bins", lists.GetHud(i)))
            return false;
    for (int i = 0; i < lists.GetMenuCount(); ++i)
        if (!add("interface_tex", "interface_bins", lists.GetMenu(i)))
            return false;
    packer.AddGroup("interface_tex");
    packer.AddGroup("interface_bins");
    for (const auto& [name, texture] : textures) {
        if (!texture.interface)
            continue;
        for (Output* tree : {&loose, &archive}) {
            if (!tree->Write(std::string(kMedia) + "interface/common/" + name + ".tga", texture.Make(), context))
                return false;
        }
    }
    for (const auto& [name, texture] : textures) {
        if (!used[name] || texture.interface)
            continue;
        if (!loose.Write(std::string(kMedia) + "textures/" + name + ".dds", texture.Make(), context))
            return false;
    }
    for (const auto& [name, bytes] : meshes) {
        if (usedMeshes[name] && !loose.Write(std::string(kMedia) + "rtgbin/" + name + ".bin", bytes, context))
            return false;
    }
    if (!loose.Write(std::string(kMedia) + "resources.txt", Bytes(listText), context))
        return false;
    if (!AddEffects(source / "effects", packer, loose, context))
        return false;
    // The puzzle questions: the script loose, and its text as a raw entry of the start group.
    std::string puzzleScript;
    const std::string puzzleFile = (source / "database" / "MarquilPuzzles.sql").string();
    if (!ReadTextFile(puzzleFile, puzzleScript))
        return context.Fail(puzzleFile + ": cannot be read");
    if (!loose.Write(std::string(kMedia) + "database/MarquilPuzzles.sql", Bytes(puzzleScript), context))
        return false;
    std::string puzzleError;
    if (!packer.AddEntry("Startup", "MarquilPuzzles", RESOURCE_RAW, Bytes(puzzleScript), &puzzleError))
        return context.Fail(puzzleError);
    // The game keeps every group's resources in one table by name hash: a name packed as two
    // kinds would give the second load nothing.
    std::map<uint32_t, std::pair<int, std::string>> kinds;
    for (const packer::Group& group : packer.GetGroups()) {
        for (const packer::Entry& entry : group.entries) {
            const auto [known, added] = kinds.emplace(packer::ArchivePacker::EntryHash(entry), std::make_pair(entry.kind, entry.name));
            if (!added && known->second.first != entry.kind)
                return context.Fail("data.qdv: \"" + entry.name + "\" of group " + group.name + " has the name hash of \""
                                    + known->second.second + "\", a resource of another kind");
        }
    }
    std::vector<uint8_t> packed;
    std::string reason;
    if (!packer.Build(packed, &reason))
        return context.Fail(reason);
    if (!archive.Write("data.qdv", packed, context)
        || !archive.Write("qdv.ini", Bytes("QDV\n{\nDVD=1;\n}\n"), context))
        return false;
    return true;
}

}  // namespace sample
