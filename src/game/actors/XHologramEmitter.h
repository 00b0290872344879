#pragma once
// XHologramEmitter, how a humanoid (in practice the local player) places holograms: while the
// hologram control is held a preview of the hologram of the owner's level follows the owner;
// letting go deploys it through the hologram manager, which the actors reach through the actor
// host. The owner holds the emitter and deletes it with itself. Game thread only.

#include "core/XMatrix.h"
#include "objects/XObjectHandle.h"

class XHumanoid;
class XPlacedObjectMesh;
class XPlayerUser;

class XHologramEmitter {
public:
    static constexpr int kHologramAction = 12;
    static constexpr int kSfxBank = 3;
    static constexpr int kPreviewCue = 22;
    static constexpr int kRefusedInterfaceCue = 5;
    static constexpr int kDeployCue = 23;
    static constexpr int kDeployedCue = 24;
    static constexpr float kClosedWingsDrop = -5.0f;

    XHologramEmitter() = default;
    virtual ~XHologramEmitter() = default;
    XHologramEmitter(const XHologramEmitter&) = delete;
    XHologramEmitter& operator=(const XHologramEmitter&) = delete;

    void Init(XHumanoid* owner);
    XHumanoid* GetOwner() const { return m_owner; }
    // Null once the hologram manager or the scene destroyed it.
    XPlacedObjectMesh* GetPreview() const;
    // The owner's hologram level - 1; -1 without an owner.
    int GetHologramIndex() const;

    // Each frame, from the local player: 'pressed' is the hologram control's press in the
    // player's own controller state, 'down' whether it is still down in the global state.
    void UpdateInput(bool pressed, bool down);
    bool CreatePreview();
    // The placement of a preview for the owner as it stands (or flies) now.
    Mat4 PreviewMatrix() const;
    void PlacePreview(XPlacedObjectMesh& mesh);
    // Places the current preview; from the humanoid's update.
    void UpdatePreview();
    void Deploy(XPlacedObjectMesh& preview);
    // A preview not yet deployed is dropped: its cues stop and the hologram manager removes it.
    void RemoveHologram();

private:
    XObjectHandle m_preview;                  // the hologram manager's, which an area change removes
    XHumanoid* m_owner = nullptr;             // not owned
};
