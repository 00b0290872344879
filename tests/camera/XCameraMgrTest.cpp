// The camera manager: switches, their notices, groups and cycling, cameras that go away.

#include "CameraTestFixture.h"
#include "core/XFrameHash.h"
#include "objects/XObjectMgr.h"

#include <string>

namespace {

// Drives a camera manager through switches, cycling and the loss of cameras, and checks both its
// camera pointers and the notices the host records in m_host.switches. The constructor initializes
// m_mgr, so a test starts with the player camera current and one notice already recorded; tests
// clear that list, remember its size or look at its last entry. Further cameras are children of
// the group manager: cycling finds the next camera among them by name, and clearing the group
// destroys them. The frame hash test builds a manager of its own, because it also checks what
// happens when one is destroyed.
class XCameraMgrTest : public CameraTest {
protected:
    XCameraMgrTest() { m_mgr.Initialize(); }

    // A placed camera named 'name' in the group manager.
    XCameraFixed* AddCamera(const std::string& name)
    {
        // The group owns the camera once it is added, so a test keeps the returned pointer only
        // until the group is cleared and never deletes it.
        auto* camera = new XCameraFixed();
        camera->SetName(name.c_str());
        camera->SetEyeAndLookAt(Vec3(0, 0, 1), Vec3(0, 10, 1));
        group.AddChild(camera);
        return camera;
    }

    // A member of the derived fixture is destroyed before the base class's members, so these
    // cameras go first, while the fixture's manager still exists.
    XObjectMgr group;
};

} // namespace

TEST_F(XCameraMgrTest, InitializeMakesThePlayerCameraCurrent)
{
    XCameraGlobal* global = m_mgr.GetGlobalCamera();
    ASSERT_NE(global, nullptr);
    EXPECT_STREQ(global->GetName(), "Main_Camera");
    EXPECT_EQ(m_mgr.GetCurrentCamera(), global);
    EXPECT_EQ(m_mgr.GetMainCamera(), global);
    EXPECT_EQ(m_mgr.GetControllerCamera(), global);
    EXPECT_EQ(global->GetView().center, Vec3(0, 10, 10));
    EXPECT_TRUE(global->IsCurrent());
    ASSERT_EQ(m_host.switches.size(), 1u);
    // The very first switch is announced too, with a null handle because there was no camera
    // before it.
    EXPECT_TRUE(m_host.switches[0].oldCamera.IsNull());
}

TEST_F(XCameraMgrTest, SwitchingToTheCurrentCameraNeedsForce)
{
    XCameraGlobal* global = m_mgr.GetGlobalCamera();
    // Drops the notice left by Initialize, so that the list stays empty unless the next call adds
    // to it.
    m_host.switches.clear();
    m_mgr.SetCamera(global, 0.0f, true, false);
    EXPECT_TRUE(m_host.switches.empty());
    m_mgr.SetCamera(global, 0.0f, true, true);
    ASSERT_EQ(m_host.switches.size(), 1u);
    EXPECT_EQ(m_host.switches[0].newCamera, global->GetHandle());
    // A forced switch to the same camera names that camera on both sides of the notice.
    EXPECT_EQ(m_host.switches[0].oldCamera, global->GetHandle());
}

TEST_F(XCameraMgrTest, ASwitchCarriesTheFadeAndLetterboxButNotTheZoom)
{
    XCameraGlobal* global = m_mgr.GetGlobalCamera();
    XCameraFixed* placed = AddCamera("cam_1");
    // No time passes in this test, so the fade byte of 255 read from the placed camera below must
    // already have been reached when the switch copied it.
    global->StartFade(false, true);
    global->SetCinemaMode(true);
    global->StartZoom(0.5f, 1.0f, 1.0f);
    m_mgr.SetCamera(placed, 0.0f, true, false);
    EXPECT_EQ(m_mgr.GetCurrentCamera(), placed);
    EXPECT_EQ(m_mgr.GetMainCamera(), placed);
    EXPECT_EQ(m_mgr.GetControllerCamera(), global);   // the first camera made current stays
    EXPECT_TRUE(placed->IsFadeActive());
    EXPECT_EQ(placed->GetFadeByte(), 255);
    EXPECT_TRUE(placed->IsCinemaOn());
    EXPECT_FALSE(placed->IsZoomActive());
    EXPECT_TRUE(global->IsZoomActive());
    // Stops the test before back() is called on an empty vector, which would be undefined.
    ASSERT_FALSE(m_host.switches.empty());
    EXPECT_EQ(m_host.switches.back().newCamera, placed->GetHandle());
    EXPECT_EQ(m_host.switches.back().oldCamera, global->GetHandle());
}

TEST_F(XCameraMgrTest, TemporaryCamerasKeepTheMainCamera)
{
    XCameraGlobal* global = m_mgr.GetGlobalCamera();
    XCameraFixed* shadow = AddCamera("shadow");
    // Counted after the setup, so the comparison at the end covers both calls: neither the
    // temporary camera nor the way back through InitCamera sends a notice.
    const size_t notices = m_host.switches.size();
    m_mgr.SetTemporaryCamera(shadow);
    EXPECT_EQ(m_mgr.GetCurrentCamera(), shadow);
    EXPECT_EQ(m_mgr.GetMainCamera(), global);
    m_mgr.InitCamera(global);
    EXPECT_EQ(m_mgr.GetCurrentCamera(), global);
    EXPECT_EQ(m_host.switches.size(), notices);
}

TEST_F(XCameraMgrTest, CyclingWalksTheNumberedGroupAndWraps)
{
    XCameraFixed* one = AddCamera("cam_1");
    // Has the number that follows cam_1 but another prefix, so cycling from cam_1 must pass it by.
    AddCamera("other_2");
    XCameraFixed* two = AddCamera("cam_2");
    // Shares the prefix, but what follows it is not a number, so it does not belong to the group.
    AddCamera("cam_x");
    XCameraFixed* three = AddCamera("cam_3");
    // The player camera does not cycle.
    m_mgr.CycleCameraGroup(0.0f);
    EXPECT_EQ(m_mgr.GetCurrentCamera(), m_mgr.GetGlobalCamera());

    m_mgr.SetCamera(one, 0.0f, false, false);
    m_mgr.CycleCameraGroup(0.0f);
    EXPECT_EQ(m_mgr.GetCurrentCamera(), two);
    m_mgr.CycleCameraGroup(0.0f);
    EXPECT_EQ(m_mgr.GetCurrentCamera(), three);
    // cam_3 has the highest number, so the step after it goes round to cam_1.
    m_mgr.CycleCameraGroup(0.0f);
    EXPECT_EQ(m_mgr.GetCurrentCamera(), one);
}

TEST_F(XCameraMgrTest, CyclingDoesNothingWithoutAGroup)
{
    XCameraFixed* alone = AddCamera("solo_1");
    XCameraFixed* plain = AddCamera("plain");
    m_mgr.SetCamera(alone, 0.0f, false, false);
    const size_t notices = m_host.switches.size();
    m_mgr.CycleCameraGroup(0.0f);   // only itself: not switched again, no notice
    EXPECT_EQ(m_mgr.GetCurrentCamera(), alone);
    EXPECT_EQ(m_host.switches.size(), notices);
    // A name without a number gives no group to walk, so the camera stays current.
    m_mgr.SetCamera(plain, 0.0f, false, false);
    m_mgr.CycleCameraGroup(0.0f);
    EXPECT_EQ(m_mgr.GetCurrentCamera(), plain);
}

TEST_F(XCameraMgrTest, CyclingHandlesNamesOfAnyLength)
{
    // If a name were cut at any length up to 300, the two names of 301 characters would become
    // equal and cycling could not tell them apart.
    const std::string prefix(300, 'c');
    XCameraFixed* first = AddCamera(prefix + "1");
    XCameraFixed* second = AddCamera(prefix + "2");
    AddCamera(std::string(299, 'c') + "2");   // a shorter prefix is another group
    m_mgr.SetCamera(first, 0.0f, false, false);
    m_mgr.CycleCameraGroup(0.0f);
    EXPECT_EQ(m_mgr.GetCurrentCamera(), second);
    m_mgr.CycleCameraGroup(0.0f);
    EXPECT_EQ(m_mgr.GetCurrentCamera(), first);
}

TEST_F(XCameraMgrTest, ADestroyedCameraIsForgottenAndItsNoticeResolvesToNothing)
{
    XCameraFixed* placed = AddCamera("cam_1");
    m_mgr.SetCamera(placed, 0.0f, true, false);
    // A switch leaves the controller camera alone, so it is set by hand; now the current, main and
    // controller cameras are all the one about to be destroyed.
    m_mgr.SetControllerCamera(placed);
    const XObjectHandle notice = m_host.switches.back().newCamera;
    EXPECT_EQ(notice.Resolve(), placed);
    group.ClearChildren();   // the area goes, and its cameras with it
    EXPECT_EQ(m_mgr.GetCurrentCamera(), m_mgr.GetGlobalCamera());
    EXPECT_EQ(m_mgr.GetMainCamera(), m_mgr.GetGlobalCamera());
    // The current and main cameras fall back to the player camera, but the controller camera
    // becomes null, so its users must expect null.
    EXPECT_EQ(m_mgr.GetControllerCamera(), nullptr);
    EXPECT_EQ(notice.Resolve(), nullptr);
}

TEST_F(XCameraMgrTest, TheFrameHashFollowsTheCurrentCamera)
{
    XFrameStateHash hashes;
    // The global is swapped for a local hash and put back at the end, so that other tests find it
    // as it was.
    XFrameStateHash* const previous = std::exchange(g_pFrameStateHash, &hashes);
    {
        // The inner block ends the manager's life while the hash is still published; the count of
        // 0 afterwards shows that its entry was taken out again.
        XCameraMgr mgr;
        XCameraMgr* const published = std::exchange(g_pCameraMgr, &mgr);
        mgr.Initialize();
        EXPECT_EQ(hashes.GetCount(), 1);
        const uint64_t before = hashes.Compute();
        mgr.GetGlobalCamera()->StartFade(false, true);
        EXPECT_NE(hashes.Compute(), before);
        // Put back before the block ends, so that the global never points at a destroyed manager.
        g_pCameraMgr = published;
    }
    EXPECT_EQ(hashes.GetCount(), 0);
    g_pFrameStateHash = previous;
}
