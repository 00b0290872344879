// Lists of owned objects and owned-object members.
#include "objects/TArrayTraitAttributes.h"
#include "objects/XTraitCollection.h"

#include "TraitTestSupport.h"
#include "support/ExceptionKind.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A stand-in for an object with a persistent type: its record is the type id 77 and a value.
// A record with another id fails to load, as a record of an unknown type does.
class XListedObject {
public:
    static constexpr int32_t kTypeId = 77;

    // Construction and destruction keep the live count. Tests compare it with the number they
    // started from, so an object left behind by one test does not upset the next.
    explicit XListedObject(int32_t value = 0) : m_value(value) { ++s_live; }
    virtual ~XListedObject() { --s_live; }

    // The id is checked before anything is created, so a record with a wrong id leaves no object
    // to clean up. The caller owns the returned object.
    static XListedObject* CreateFromStream(XFile& stream)
    {
        int32_t typeId = 0;
        stream.ReadPod(typeId);
        if (typeId != kTypeId)
            ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
        // Held by an owning pointer while the value is read, so a stream that ends here does not
        // leak the object. Detach then hands it over.
        TAutoPtr<XListedObject> object(new XListedObject);
        stream.ReadPod(object->m_value);
        return object.Detach();
    }
    // Must write the id and the value in the order CreateFromStream reads them.
    void Save(XFileBuffer& buffer) const
    {
        buffer.Write32(kTypeId);
        buffer.WritePod(m_value);
    }

    int32_t m_value;
    static inline int s_live = 0;
};

std::vector<int32_t> Values(const XTraitList<XListedObject>& list)
{
    std::vector<int32_t> values;
    for (const TAutoPtr<XListedObject>& object : list.Get())
        values.push_back(object->m_value);
    return values;
}

TEST(TraitList, WritesItsCountAndOneRecordPerElement)
{
    XTraitList<XListedObject> list;
    list.Get().AddTail(TAutoPtr<XListedObject>(new XListedObject(5)));
    list.Get().AddTail(TAutoPtr<XListedObject>(new XListedObject(-6)));
    // The count, then 8 bytes for each element in list order: 20 bytes.
    EXPECT_EQ(Written([&](XFileBuffer& out) { list.Write(out); }), Bytes().U32(2).I32(77).I32(5).I32(77).I32(-6).str());
    EXPECT_EQ(Written([&](XFileBuffer& out) { XTraitList<XListedObject>().Write(out); }), Bytes().U32(0).str());
}

TEST(TraitList, ReadingAppendsAfterTheElementsAlreadyThere)
{
    XTraitList<XListedObject> list;
    list.Get().AddTail(TAutoPtr<XListedObject>(new XListedObject(1)));
    // A count of zero changes nothing here, whereas the same bytes empty a growable array.
    ReadFrom(Bytes().U32(0), [&](XFile& in) { list.Read(in); });
    EXPECT_EQ(Values(list), (std::vector<int32_t>{1}));
    ReadFrom(Bytes().U32(2).I32(77).I32(2).I32(77).I32(3), [&](XFile& in) { list.Read(in); });
    EXPECT_EQ(Values(list), (std::vector<int32_t>{1, 2, 3}));
}

TEST(TraitList, AnElementThatFailsPropagatesAndTheOnesBeforeItStay)
{
    const int live = XListedObject::s_live;
    {
        XTraitList<XListedObject> list;
        // The first record loads, and the id 60 of the second stops the read. The 9 and the third
        // record are never reached, so the list keeps only the 8.
        const std::string bytes = Bytes().U32(3).I32(77).I32(8).I32(60).I32(9).I32(77).I32(10);
        EXPECT_EQ(ExceptionKindOf([&] { ReadFrom(bytes, [&](XFile& in) { list.Read(in); }); }),
                  QDV_EXCEPTION_FILE_ERROR);
        EXPECT_EQ(Values(list), (std::vector<int32_t>{8}));
    }
    // The list is gone by now, so the element that stayed in it must have been deleted with it.
    EXPECT_EQ(XListedObject::s_live, live);
}

TEST(TraitList, ACountThatCannotFitFailsBeforeCreatingAnything)
{
    const int live = XListedObject::s_live;
    XTraitList<XListedObject> list;
    EXPECT_EQ(ExceptionKindOf([&] {
                  // The record after the count is a good one, so an element would appear in the
                  // list if the count were not checked first.
                  ReadFrom(Bytes().U32(0xFFFFFFF0u).I32(77).I32(1), [&](XFile& in) { list.Read(in); });
              }),
              QDV_EXCEPTION_FILE_ERROR);
    EXPECT_TRUE(list.Get().IsEmpty());
    EXPECT_EQ(XListedObject::s_live, live);
}

TEST(TraitList, ListsArraysAndOwnedObjectsHaveNoText)
{
    // Filled beforehand to show that a null result also means nothing was written to the buffer.
    char buffer[16] = "untouched";
    XTraitList<XListedObject> list;
    EXPECT_EQ(list.GetText(buffer, sizeof(buffer)), nullptr);
    XTraitArray<Vec3> array;
    EXPECT_EQ(array.GetText(buffer, sizeof(buffer)), nullptr);
    XTraitPtr<XListedObject> owned;
    EXPECT_EQ(owned.GetText(buffer, sizeof(buffer)), nullptr);
    EXPECT_STREQ(buffer, "untouched");

    // The attribute of a list writes the empty text.
    struct Owner {
        XTraitList<XListedObject> objects;
    } owner;
    const TListTraitAttributes record{"Objects", &Owner::objects};
    // Unlike the trait's own GetText, this one does write to the buffer, ending it at its first
    // character.
    record.GetText(&owner, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "");
}

TEST(TraitList, AnOwnedObjectMemberDeletesItsObject)
{
    const int live = XListedObject::s_live;
    {
        XTraitPtr<XListedObject> owned;
        EXPECT_FALSE(owned);
        // The member takes ownership of the new object, which is why the test never deletes it.
        owned.Get().Reset(new XListedObject(4));
        EXPECT_TRUE(owned);
        EXPECT_EQ(owned->m_value, 4);
        // The member's own binary form is empty: its attribute record reads and writes the object.
        EXPECT_EQ(Written([&](XFileBuffer& out) { owned.Write(out); }), "");
        // Still exactly one object more than at the start: writing the member neither copied nor
        // released it.
        EXPECT_EQ(XListedObject::s_live, live + 1);
    }
    EXPECT_EQ(XListedObject::s_live, live);
}

}  // namespace
