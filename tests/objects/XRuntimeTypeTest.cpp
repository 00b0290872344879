// The runtime type table: its numbering against the parent table, the kind test, creation by id.
#include "objects/XContainer.h"
#include "objects/XDestructibleModifier.h"
#include "objects/XObjectModelTypes.h"
#include "objects/XPlacedObjectGroup.h"

#include "support/ExceptionKind.h"
#include "support/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The oracle: 'kind' is 'id' itself or one of its ancestors in the parent table.
bool IsAncestorOrSelf(int kind, int id)
{
    // A negative parent marks a root and ends the climb. The walk starts at id itself, so a record
    // counts as its own ancestor, and a kind met nowhere on the way up gives false.
    for (int at = id; at >= 0; at = kTypeIdTable[at].parent) {
        if (at == kind)
            return true;
    }
    return false;
}

// Reached from record 0 through parents, so numbered.
bool IsInNumberedTree(int id)
{
    return IsAncestorOrSelf(TypeId::XFileObjectTyped, id);
}

TEST(XRuntimeType, EveryRecordHasItsTableParentAndTheTreeHasNoCycle)
{
    for (int id = 0; id < TypeId::Count; ++id) {
        const XRuntimeType& record = XRuntimeType::Get(id);
        const int parent = kTypeIdTable[id].parent;
        EXPECT_EQ(record.parent, parent >= 0 ? &XRuntimeType::Get(parent) : nullptr) << id;
        EXPECT_EQ(XRuntimeType::GetTypeId(record), id);
        int steps = 0;
        // The step limit makes a cycle fail instead of hanging the test. A chain without a cycle
        // visits at most Count records, while a cycle keeps counting until steps reaches Count +
        // 1, which the check below rejects.
        for (int at = id; at >= 0 && steps <= TypeId::Count; at = kTypeIdTable[at].parent)
            ++steps;
        EXPECT_LE(steps, TypeId::Count) << id;
    }
}

TEST(XRuntimeType, IntervalsTestKindsExactlyAsTheParentTableSays)
{
    for (int id = 0; id < TypeId::Count; ++id) {
        for (int kind = 0; kind < TypeId::Count; ++kind) {
            // An unnumbered root keeps number 0, the root's: it tests as the root's kind only.
            const bool expected = IsInNumberedTree(id) ? IsAncestorOrSelf(kind, id) : kind == TypeId::XFileObjectTyped;
            EXPECT_EQ(XRuntimeType::Get(id).IsKindOf(XRuntimeType::Get(kind)), expected) << id << " of kind " << kind;
        }
    }
}

TEST(XRuntimeType, NumbersThePreOrderOfTheTreeWithChildrenInIdOrder)
{
    int numbered = 0;
    for (int id = 0; id < TypeId::Count; ++id)
        numbered += IsInNumberedTree(id) ? 1 : 0;
    // The three records left out are the roots XParticle, Unassigned60 and Unused223, whose parent
    // chains never reach record 0.
    EXPECT_EQ(numbered, TypeId::Count - 3);
    EXPECT_EQ(XRuntimeType::Get(TypeId::XFileObjectTyped).first, 0);
    // An interval is half open: last is one past the highest number below the record. The root
    // takes number 0 and spans all numbered records, so its last equals their count, and the leaf
    // checked next covers just 1, giving 1 and 2.
    EXPECT_EQ(XRuntimeType::Get(TypeId::XFileObjectTyped).last, numbered);
    // The first child of the root in id order is the mesh object, a leaf.
    EXPECT_EQ(XRuntimeType::Get(TypeId::XMeshObject).first, 1);
    EXPECT_EQ(XRuntimeType::Get(TypeId::XMeshObject).last, 2);
    // Every number of the tree is given exactly once.
    std::set<int> firsts;
    for (int id = 0; id < TypeId::Count; ++id) {
        if (IsInNumberedTree(id))
            firsts.insert(XRuntimeType::Get(id).first);
    }
    // The set drops duplicates, so its size matches the count only when no two records of the tree
    // share a first number.
    EXPECT_EQ(static_cast<int>(firsts.size()), numbered);
}

TEST(XRuntimeType, RootsOtherThanTheFirstKeepAnEmptyInterval)
{
    for (int root : {int(TypeId::XParticle), int(TypeId::Unassigned60), int(TypeId::Unused223)}) {
        EXPECT_EQ(XRuntimeType::Get(root).first, 0) << root;
        EXPECT_EQ(XRuntimeType::Get(root).last, 0) << root;
        // With first and last both 0 the half-open interval contains no number, so such a root is
        // not even of its own kind.
        for (int id = 0; id < TypeId::Count; ++id)
            EXPECT_FALSE(XRuntimeType::Get(id).IsKindOf(XRuntimeType::Get(root))) << id << " of kind " << root;
    }
}

TEST(XRuntimeType, AMonsterIsOfItsAncestorsKindsOnly)
{
    // The list holds the monster's own id and its ancestors up to 0. The loop runs over every id,
    // so an extra kind fails just like a missing one.
    const std::set<int> kinds = {57, 152, 46, 45, 14, 44, 40, 39, 38, 0, 153};
    for (int kind = 0; kind < TypeId::Count; ++kind)
        EXPECT_EQ(XRuntimeType::Get(TypeId::XMonster).IsKindOf(XRuntimeType::Get(kind)), kinds.count(kind) == 1) << kind;
}

TEST(XRuntimeType, NumberingAgainGivesTheSameIntervals)
{
    // This must be a copy: NumberAll writes to the shared records, and a reference would compare
    // the new numbers with themselves.
    const XRuntimeType before = XRuntimeType::Get(TypeId::XSceneObject);
    XRuntimeType::NumberAll();
    EXPECT_EQ(XRuntimeType::Get(TypeId::XSceneObject).first, before.first);
    EXPECT_EQ(XRuntimeType::Get(TypeId::XSceneObject).last, before.last);
}

class XRuntimeTypeCreation : public testing::Test {
protected:
    void SetUp() override
    {
        // Creators sit in the shared table and outlive a test, so each test first clears them and
        // then registers the object model's classes anew.
        XRuntimeType::UnregisterAll();
        RegisterObjectModelTypes();
    }
    RecordingMessageSink m_sink;
};

TEST_F(XRuntimeTypeCreation, ObjectsAreOfTheKindsOfTheirAncestors)
{
    XContainer container;
    XPlacedObjectGroup group;
    for (int kind : {int(TypeId::XContainer), int(TypeId::XObjectMgr), int(TypeId::XSceneObject), 0})
        EXPECT_EQ(DynamicCast(&container, kind), &container) << kind;
    EXPECT_EQ(DynamicCast(&container, TypeId::XMenuScreen), nullptr);
    EXPECT_EQ(DynamicCast(&group, TypeId::XContainer), nullptr);
    EXPECT_EQ(DynamicCast(static_cast<XFileObjectTyped*>(nullptr), 0), nullptr);
    EXPECT_EQ(XCast<XObjectMgr>(&container), &container);
    // The static type here is the shared base XObjectMgr, so the answer has to come from the
    // record of the object itself, which is a group and not a container.
    EXPECT_EQ(XCast<XContainer>(static_cast<XObjectMgr*>(&group)), nullptr);
}

TEST_F(XRuntimeTypeCreation, CreatesTheRegisteredClassOfAnId)
{
    struct Case {
        int id;
        int answers;
    };
    const Case cases[] = {
        {TypeId::XObjectMgr, TypeId::XObjectMgr},
        {TypeId::XContainer, TypeId::XContainer},
        {TypeId::XPlacedObjectGroup, TypeId::XPlacedObjectGroup},
        // The region base's record makes a plain manager.
        {TypeId::XRegionBase, TypeId::XObjectMgr},
    };
    for (const Case& c : cases) {
        TAutoPtr<XFileObjectTyped> object(CreateObjectByTypeIdChecked(c.id, "f.bin"));
        ASSERT_TRUE(object) << c.id;
        EXPECT_EQ(object->GetTypeId(), c.answers) << c.id;
        EXPECT_EQ(&object->GetTypeRecord(), &XRuntimeType::Get(c.answers)) << c.id;
    }
    EXPECT_TRUE(m_sink.Boxes().empty());
}

TEST_F(XRuntimeTypeCreation, AnInvalidAbstractOrUnbuiltIdFailsWithTheMessageAndAFileError)
{
    // Abstract ids, ids out of range, roots without class, and a class not registered yet.
    for (int id : {60, 37, 0, 38, 95, 223, 234, -1, 1000000, 16}) {
        // The sink keeps the boxes of earlier ids, so the count before the call shows that this id
        // added exactly one.
        const size_t shown = m_sink.Boxes().size();
        EXPECT_EQ(ExceptionKindOf([&] { CreateObjectByTypeIdChecked(id, "Scene.bin"); }), QDV_EXCEPTION_FILE_ERROR) << id;
        // This stops the test on a missing box, since the next line calls back() and needs one to
        // exist.
        ASSERT_EQ(m_sink.Boxes().size(), shown + 1) << id;
        EXPECT_EQ(m_sink.Boxes().back().text,
                  "Invalid object type (" + std::to_string(id) + ") in file \"Scene.bin\"!\nUpgrade to new engine.");
    }
}

TEST_F(XRuntimeTypeCreation, RegistrationRefusesAbstractIdsAndIdsOutOfRange)
{
    const auto create = [] { return static_cast<XFileObjectTyped*>(new XObjectMgr); };
    EXPECT_FALSE(XRuntimeType::Register(TypeId::XSceneObject, create));
    EXPECT_FALSE(XRuntimeType::Register(TypeId::Count, create));
    EXPECT_FALSE(XRuntimeType::Register(-1, create));
    EXPECT_EQ(XRuntimeType::Get(TypeId::XSceneObject).create, nullptr);
}

}  // namespace
