/*
 * Draws a map icon whose picture follows the local player's progress. Activation loads the three
 * state images and looks up the area indices; each draw then works out the state afresh and picks
 * the matching slot, so progress made meanwhile shows without a reload. Fading touches only the
 * alpha of the colour handed to the draw call. Deactivation drops the textures again.
 */
#include "hud/XMapImageObject.h"

#include "core/XGlobalManagers.h"
#include "game/actors/XProgressOwner.h"
#include "hud/XImageObject.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "input/XControlMgrWin32.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "render/XGraphics.h"
#include "render/XTexture.h"
#include "scene/XArea.h"
#include "scene/XScene.h"

namespace {

const XProgressOwner* LocalProgress()
{
    XInterfaceHost* host = g_pInterfaceMgr ? g_pInterfaceMgr->GetHost() : nullptr;
    return host ? host->GetLocalPlayerProgress() : nullptr;
}

uint32_t WhiteWithAlpha(int alpha)
{
    // Clamped first, since a value past 255 would lose its high bits in the shift: 256 would come
    // out fully transparent.
    const uint32_t a = static_cast<uint32_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
    return (a << 24) | 0x00FFFFFFu;
}

} // namespace

XMapImageObject::XMapImageObject()
{
    SetTraitDefaults();
    RECTEX& placement = GetPlacement();
    placement.width = 64;
    placement.height = 64;
}

XMapImageObject::~XMapImageObject() = default;

const XTraitAttributeLink& XMapImageObject::ClassTraits()
{
    using C = XMapImageObject;
    // Built on the first call and kept for good, so the link returned stays valid; it continues
    // from the parent class's traits.
    static const TTraitTable traits{XMenuObject::ClassTraits(),
        TDefaultTraitAttributes{"Map.Area", &C::m_area, ""},
        TDefaultTraitAttributes{"Map.Prerequisite Area 1", &C::m_prerequisite1, ""},
        TDefaultTraitAttributes{"Map.Prerequisite Area 2", &C::m_prerequisite2, ""},
        TDefaultTraitAttributes{"Map.Prerequisite Area 3", &C::m_prerequisite3, ""},
        TDefaultTraitAttributes{"Map.Image.Inactive.Filename", &C::m_inactiveFile, "map\\mapicon-inactive"},
        TDefaultTraitAttributes{"Map.Image.Inactive.Filename Localized", &C::m_inactiveFileLocalized, ""},
        TDefaultTraitAttributes{"Map.Image.Incomplete.Filename", &C::m_incompleteFile, "map\\mapicon-incomplete"},
        TDefaultTraitAttributes{"Map.Image.Incomplete.Filename Localized", &C::m_incompleteFileLocalized, ""},
        TDefaultTraitAttributes{"Map.Image.Completed.Filename", &C::m_completedFile, "map\\mapicon-completed"},
        TDefaultTraitAttributes{"Map.Image.Completed.Filename Localized", &C::m_completedFileLocalized, ""},
    };
    return traits.Link();
}

void XMapImageObject::ReleaseImage(int slot)
{
    if (slot < 0 || slot >= STATE_COUNT)
        return;
    m_slots[slot].texture.Reset();
    // The name goes with the texture; if it stayed, SetImage would take the file for loaded and
    // leave the slot without a picture after the next activation.
    m_slots[slot].name.Assign("");
}

void XMapImageObject::SetImage(const char* name, int slot)
{
    if (slot < 0 || slot >= STATE_COUNT)
        return;
    Slot& image = m_slots[slot];
    const char* safeName = name ? name : "";
    if (image.name == safeName)
        return;
    image.texture.Reset();
    image.name.Assign(safeName);
    // Reads the slot's localized flag, which Activate therefore sets before it calls SetImage.
    // When the load yields nothing, alphaBlend keeps its old value, which goes unused because
    // drawing skips a slot without a texture.
    image.texture.Reset(LoadInterfaceImage(safeName, image.localized));
    if (image.texture)
        image.alphaBlend = image.texture->HasAlpha();
}

const XString& XMapImageObject::AreaName(int kind) const
{
    const XTraitString* names[4] = {&m_area, &m_prerequisite1, &m_prerequisite2, &m_prerequisite3};
    return names[kind]->Get();
}

const XTraitString& XMapImageObject::FileName(int slot, bool localized) const
{
    // Rows follow the State order, so that a state found by GetAreaState also indexes its own
    // image.
    const XTraitString* names[STATE_COUNT][2] = {{&m_inactiveFile, &m_inactiveFileLocalized},
                                                 {&m_incompleteFile, &m_incompleteFileLocalized},
                                                 {&m_completedFile, &m_completedFileLocalized}};
    return *names[slot][localized ? 1 : 0];
}

void XMapImageObject::Activate()
{
    XMenuObject::Activate();
    for (int slot = 0; slot < STATE_COUNT; ++slot) {
        const bool localized = !FileName(slot, true).Get().IsEmpty();
        m_slots[slot].localized = localized;
        SetImage(FileName(slot, localized).Get().GetText(), slot);
    }
    const XScene* scene = XScene::Current();
    for (int kind = 0; kind < 4; ++kind)
        m_areaIndices[kind] = scene ? scene->FindAreaIndex(AreaName(kind).GetText()) : -1;
    const XArea* area = scene ? scene->FindArea(m_area.Get().GetText()) : nullptr;
    m_regionIndex = area ? scene->GetRegionIndex(area->GetRegion()) : -1;
}

void XMapImageObject::Deactivate()
{
    XSceneObject::Deactivate();
    for (int slot = 0; slot < STATE_COUNT; ++slot)
        ReleaseImage(slot);
}

int XMapImageObject::GetAreaIndex(int kind)
{
    if (kind < 0 || kind > 3)
        return -1;
    // An index not found at activation is looked up again at each call until it turns up; a found
    // one is kept until the next activation.
    if (m_areaIndices[kind] == -1) {
        const XScene* scene = XScene::Current();
        m_areaIndices[kind] = scene ? scene->FindAreaIndex(AreaName(kind).GetText()) : -1;
    }
    return m_areaIndices[kind];
}

bool XMapImageObject::IsAreaComplete(int area) const
{
    const XProgressOwner* progress = LocalProgress();
    // The upper bound keeps indices outside the stored progress from being queried; such an area
    // never counts as complete.
    return progress && area >= 0 && area <= kLastProgressArea && progress->IsAreaCompleted(area);
}

bool XMapImageObject::IsAreaUnlocked()
{
    if (!LocalProgress())
        return false;
    const int self = GetAreaIndex(0);
    // An area naming itself as first prerequisite ignores the other two. It needs areas 0 to 22
    // done except itself, which could not be done before it opens: area 22 waits for 0 to 21.
    if (self != -1 && GetAreaIndex(1) == self) {
        for (int area = 0; area <= kLastCampaignArea; ++area) {
            if (area != self && !IsAreaComplete(area))
                return false;
        }
        return true;
    }
    for (int kind = 1; kind <= 3; ++kind) {
        const int prerequisite = GetAreaIndex(kind);
        // Prerequisites without an area, or above index 34, do not hold the icon back:
        // IsAreaComplete answers false for them, so the area would stay locked for good.
        if (prerequisite != -1 && prerequisite <= kLastProgressArea && !IsAreaComplete(prerequisite))
            return false;
    }
    return true;
}

XMapImageObject::State XMapImageObject::GetAreaState()
{
    // Completion is tested first, so a finished area shows as completed even when a prerequisite
    // is not.
    if (IsAreaComplete(GetAreaIndex(0)))
        return STATE_COMPLETE;
    return IsAreaUnlocked() ? STATE_UNLOCKED : STATE_LOCKED;
}

void XMapImageObject::Fade(bool fadeIn, float duration, bool immediate)
{
    if (immediate) {
        m_colour = fadeIn ? 0xFFFFFFFFu : 0x00FFFFFFu;
        return;
    }
    XMenuObject::Fade(fadeIn, duration, immediate);
}

void XMapImageObject::UpdateFade()
{
    if (!m_fading)
        return;
    // The step clears m_fading when it ends the fade, so the test below sees the last frame.
    // Halfway through a fade-in the alpha is 127, giving 0x7FFFFFFF.
    m_colour = WhiteWithAlpha(StepFadeAlpha(m_fadeIn ? 0 : 255));
    if (!m_fading)
        m_colour = m_fadeIn ? 0xFFFFFFFFu : 0x00FFFFFFu;
}

bool XMapImageObject::IsMouseOver(bool onlyWhenMoved) const
{
    if ((g_pControlMgr && g_pControlMgr->IsGamepadActive()) || !IsVisible() || !g_pInterfaceMgr)
        return false;
    const XInterfaceMgr& ui = *g_pInterfaceMgr;
    if (onlyWhenMoved && ui.m_nMouseX == ui.m_nPrevMouseX && ui.m_nMouseY == ui.m_nPrevMouseY)
        return false;
    // Icons keep their shape: the mouse's height is taken in horizontal units.
    const XBackBufferScale scale = XBackBufferScale::Current();
    float my = static_cast<float>(ui.m_nMouseY);
    // With scaleX 1.5 and scaleY 1.2 a mouse height of 300 becomes 240. A zero scaleX skips the
    // division.
    if (!scale.unscaled && scale.scaleX != 0.0f)
        my *= scale.scaleY / scale.scaleX;
    const float mx = static_cast<float>(ui.m_nMouseX);
    const XScreenRect rect = GetScreenRect();
    return static_cast<float>(rect.x) < mx && mx < static_cast<float>(rect.x + rect.width) &&
           static_cast<float>(rect.y) < my && my < static_cast<float>(rect.y + rect.height);
}

void XMapImageObject::RenderHudObj()
{
    const Slot& image = m_slots[GetAreaState()];
    if (!image.texture || !g_pGraphics)
        return;
    const XBackBufferScale scale = XBackBufferScale::Current();
    const XScreenRect screen = GetScreenRect();
    float x = static_cast<float>(screen.x);
    float y = static_cast<float>(screen.y);
    float width = static_cast<float>(screen.width);
    float height = static_cast<float>(screen.height);
    if (!scale.unscaled) {
        width *= scale.scaleX;
        // Height takes the horizontal scale to keep the shape: at scaleX 1.5 and scaleY 1.2, a 64
        // by 64 icon is drawn 96 by 96.
        height *= scale.scaleX;
        x *= scale.scaleX;
        y *= m_proportionalY.Get() ? scale.scaleY : scale.scaleX;
        if (!scale.wideScreen) {
            const RECTEX& offset = m_placementStandardDefOffset.Get();
            // Added after scaling, so these offsets count in back buffer units.
            x += static_cast<float>(offset.left);
            y += static_cast<float>(offset.top);
            width += static_cast<float>(offset.width);
            height += static_cast<float>(offset.height);
        }
    }
    g_pGraphics->DrawMapQuad(x, y, width, height, m_colour, image.texture->GetD3DTexture(0), image.alphaBlend, m_selected);
}
