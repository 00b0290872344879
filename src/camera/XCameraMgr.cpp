/*
 * Tracks which camera the game looks through and carries out the switches between cameras. Three
 * non-owning pointers hold the state: the current camera, the main one to go back to after a
 * temporary camera, and the controller, filled by the first switch that finds it empty. SetCamera
 * is the full switch, with view reset, optional blend and notice to the host; InitCamera,
 * SetTemporaryCamera and RestoreFrameCamera only move pointers. The global camera is owned here
 * and is the fallback when another camera is forgotten. A camera has to go through ForgetCamera
 * before it is destroyed, or these pointers dangle.
 */
#include "camera/XCameraMgr.h"

#include "camera/XCameraFixed.h"
#include "camera/XCameraGlobal.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "objects/XObjectMgr.h"

#include <cassert>
#include <cctype>
#include <cstring>

namespace {

// The number that 'text' spells in decimal digits, all of it; -1 for an empty text, any
// other character or a number too large for an int.
long long ReadNumber(const char* text, size_t length)
{
    // Without this check an empty text would skip the loop and read as 0, a valid number.
    if (length == 0)
        return -1;
    long long value = 0;
    for (size_t i = 0; i < length; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return -1;
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, so the value stays far inside a long long however long the text
        // is: "2147483647" is read, "2147483648" gives -1.
        if (value > 0x7FFFFFFF)
            return -1;
    }
    return value;
}

} // namespace

XCameraMgr::XCameraMgr()
{
    if (g_pFrameStateHash)
        g_pFrameStateHash->Register("camera", &XCameraMgr::AddFrameState, this);
}

XCameraMgr::~XCameraMgr()
{
    if (g_pFrameStateHash)
        g_pFrameStateHash->Unregister(&XCameraMgr::AddFrameState, this);
    // Cleared before the global camera is destroyed, so none of the three points to it while its
    // destructor runs.
    m_current = m_main = m_controller = nullptr;
    m_global.Reset();
}

XCameraHost& XCameraMgr::PublishedHost()
{
    static XAbsentCameraHost none;
    return g_pCameraMgr ? g_pCameraMgr->GetHost() : none;
}

void XCameraMgr::AddFrameState(XFrameHasher& hasher, const void* context)
{
    const XCameraMgr& mgr = *static_cast<const XCameraMgr*>(context);
    hasher.AddText(mgr.m_current ? mgr.m_current->GetName() : nullptr);
    hasher.AddText(mgr.m_controller ? mgr.m_controller->GetName() : nullptr);
    if (mgr.m_current)
        mgr.m_current->AddFrameState(hasher);
}

// ---- start-up ---------------------------------------------------------------------------------

void XCameraMgr::Initialize()
{
    CreateGlobalCamera("Main_Camera");
    UseGlobalCamera();
}

// If the global camera being replaced is also the current one, ForgetCamera has no fallback and
// leaves the current camera null. The caller then has to switch to the new one, as Initialize does
// with UseGlobalCamera.
XCameraGlobal* XCameraMgr::CreateGlobalCamera(const char* name)
{
    XCameraGlobal* camera = new XCameraGlobal();
    camera->RestoreDefaults();
    camera->SetEyeAndLookAt(Vec3(0.0f, 10.0f, 10.0f), Vec3(0.0f, 0.0f, 0.0f));
    camera->SetLookAtPoint(Vec3(0.0f, 0.0f, 0.0f));
    camera->SetName(name);
    // The one before goes: forget it first.
    if (m_global)
        ForgetCamera(m_global.Get());
    m_global.Reset(camera);
    return camera;
}

// ---- switching --------------------------------------------------------------------------------

void XCameraMgr::SetCamera(XCamera* camera, float blendTime, bool reset, bool force)
{
    assert(camera);
    // A forced switch to the current camera runs the whole sequence with the old and the new
    // camera being the same object.
    if (!camera || (camera == m_current && !force))
        return;
    XCamera* const old = m_current;
    XCameraFixed* const placed = XCast<XCameraFixed>(camera);
    if (old) {
        if (placed)
            placed->FinishBlend();
        camera->TakeScreenEffectsFrom(*old);
        camera->ApplyFieldOfView();
        camera->ResetView();
        if (reset)
            camera->UpdateFrame();
        // Only placed cameras blend in; the look-at point blends unless both look at the same object.
        if (placed && blendTime != 0.0f) {
            const XObjectHandle target = camera->GetLookAtObject();
            // Two null handles don't count as the same target, so two cameras without a look-at
            // object still blend their look-at points.
            const bool sameTarget = !target.IsNull() && target == old->GetLookAtObject();
            placed->StartBlend(*old, blendTime, !sameTarget);
        }
    }
    // Moved only now, so the calls above still find the old camera current, while the old camera's
    // RefreshTargetView below already finds the new one.
    m_current = m_main = camera;
    TraceMessage("camera %s", camera->GetName());
    if (!m_controller)
        m_controller = camera;
    if (old)
        old->RefreshTargetView();
    m_host->NotifyCameraSwitch(camera->GetHandle(), old ? old->GetHandle() : XObjectHandle());
}

void XCameraMgr::UseGlobalCamera()
{
    if (m_global)
        SetCamera(m_global.Get(), 0.0f, true, false);
}

void XCameraMgr::InitCamera(XCamera* camera) { m_current = m_main = camera; }

void XCameraMgr::SetTemporaryCamera(XCamera* camera)
{
    // Holds one level only: a second call before RestoreFrameCamera would store the first
    // temporary camera as the main one.
    m_main = m_current;
    m_current = camera;
}

// Steps through sibling cameras that share a name prefix and end in a number. From "Door9" the
// prefix is "Door" and the number 9, so it looks for "Door10" and, failing that, goes to "Door1".
// A gap in the numbers also leads back to 1.
void XCameraMgr::CycleCameraGroup(float blendTime)
{
    XCamera* const current = m_current;
    if (!current || current->IsGlobalCamera())
        return;
    // The name is read where it lies, whatever its length: no copy to overrun.
    const char* name = current->GetName();
    if (!name)
        return;
    const size_t length = std::strlen(name);
    size_t digits = 0;
    while (digits < length && std::isdigit(static_cast<unsigned char>(name[length - 1 - digits])))
        ++digits;
    const long long number = ReadNumber(name + length - digits, digits);
    if (number < 0)
        return;
    const size_t prefixLength = length - digits;
    XObjectMgr* const parent = current->GetParentMgr();
    if (!parent)
        return;
    XCamera* first = nullptr;
    for (const auto& child : parent->GetChildren()) {
        XCameraFixed* camera = XCast<XCameraFixed>(child.Get());
        if (!camera || !camera->GetName())
            continue;
        const char* other = camera->GetName();
        if (std::strncmp(other, name, prefixLength) != 0)
            continue;
        // The prefix match proves the other name is at least that long, so the offset stays inside
        // it. Numbers compare by value, so "Door02" counts as 2, while "Door2b" gives -1 and
        // matches nothing.
        const long long n = ReadNumber(other + prefixLength, std::strlen(other + prefixLength));
        if (n == 1)
            first = camera;
        if (n == number + 1) {
            SetCamera(camera, blendTime, false, false);
            return;
        }
    }
    if (first)
        SetCamera(first, blendTime, false, false);
}

void XCameraMgr::ForgetCamera(const XCamera* camera)
{
    if (!camera)
        return;
    XCamera* const fallback = m_global.Get() != camera ? m_global.Get() : nullptr;
    if (m_current == camera)
        m_current = fallback;
    // Must follow the update of the current camera, whose new value it takes; the other way round
    // it could copy the forgotten pointer.
    if (m_main == camera)
        m_main = m_current;
    if (m_controller == camera)
        m_controller = nullptr;
}

void XCameraMgr::LeaveCinemaMode()
{
    if (m_current)
        m_current->EndCinemaMode();
}

float XCameraMgr::GetFieldOfView() const { return m_current ? m_current->GetFieldOfView() : 0.0f; }

void XCameraMgr::FadeCurrentCamera(bool fadeIn, bool immediate)
{
    if (m_current)
        m_current->StartFade(fadeIn, immediate);
}

bool XCameraMgr::GetCameraFlag(const char* key) const
{
    if (!m_current || !key)
        return false;
    if (std::strcmp(key, "Cam.Glow.Enable") == 0)
        return m_current->IsGlowEnabled();
    if (std::strcmp(key, "Cam.Screen Space Ambient Occlusion.Enable") == 0)
        return m_current->IsAmbientOcclusionEnabled();
    if (std::strcmp(key, "Cam.Depth of Field.Enable") == 0)
        return m_current->IsDepthOfFieldEnabled();
    if (std::strcmp(key, "Cam.HDR.Enable") == 0)
        return m_current->IsHdrEnabled();
    return false;
}

void XCameraMgr::RenderCameraEffects()
{
    if (m_current)
        m_current->RenderEffects();
}

void XCameraMgr::RestoreFrameCamera()
{
    if (m_main)
        InitCamera(m_main);
}

// The array's order is fixed: centre, look-at, front, up, right. The global camera is changed even
// while another camera is current.
void XCameraMgr::SetGlobalCameraView(const Vec3 (&view)[5], const Vec3& lookAt)
{
    XCameraGlobal* camera = m_global.Get();
    if (!camera)
        return;
    CAMERA_VIEW block;
    block.center = view[0];
    block.at = view[1];
    block.front = view[2];
    block.up = view[3];
    block.right = view[4];
    camera->SetView(block);
    camera->SetLookAtPoint(lookAt);
}
