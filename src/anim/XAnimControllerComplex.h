#pragma once
// XAnimControllerComplex, the controller placed mesh objects make: the simple controller's
// rules plus priorities (a request of higher priority fades or removes the lower ones, and
// with the resume flag queues the interrupted request to go on afterwards), body-part masks
// by kind from the skeleton's slots, replacement of the running idle and locomotion sequences,
// and the weighted blend of two sequences whose speeds are matched so that both run one cycle
// in (1 - w) d1 + w d2.
//
// A request fails before anything changes when its blend sequence (blend weight > 0) is not
// found or its mask slot or kind is not one the skeleton has. A bone-group mask made for a
// blended request is copied for the blend control, so each control owns and frees its own:
// removing a control leaves its mask with it, and the control frees it when it goes.
// Game thread only.

#include "anim/XAnimController.h"

class XAnimControllerComplex : public XAnimController {
public:
    using XAnimController::XAnimController;

    bool Play(const XAnimArgs& request) override;
    bool IsPlayingNonIdle() const override;
    bool HasBlendSequence() const override { return m_blendSequence != nullptr; }

protected:
    // Nothing: the mask stays with its control.
    void ReleaseTrackMask(XAnimControl&) override {}
};
