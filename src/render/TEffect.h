#pragma once
// TEffect, the pattern every effect kind follows: Kind derives from TEffect<Kind, Block>, where
// Block is its parameter block (an XEffectShared with a copy assignment). A new effect makes a
// new block; a copy shares the block (one more reference) and copies the kind's own members
// through Kind's copy constructor; MakeUnique replaces a shared block with a private copy, so
// effects cloned from one another stop sharing exactly when one of them changes.

#include "core/XFileBuffer.h"
#include "render/XAnimationUV.h"
#include "render/XEffect.h"
#include "render/XEffectShared.h"

template <class Kind, class Block>
class TEffect : public XEffect {
public:
    TEffect() : shared(new Block) { shared->AddRef(); }
    TEffect(const TEffect& other) : XEffect(other), shared(other.shared) { shared->AddRef(); }
    TEffect& operator=(const TEffect&) = delete;
    ~TEffect() override { shared->Release(); }

    XEffect* Clone() const override { return new Kind(static_cast<const Kind&>(*this)); }
    XEffectShared* GetShared() const override { return shared; }
    bool IsShared() const override { return shared->GetRefCount() > 1; }
    void MakeUnique() override
    {
        if (!IsShared())
            return;
        Block* copy = new Block;
        *copy = *shared;
        copy->AddRef();
        shared->Release();
        shared = copy;
    }
    bool GetSharedFlag() const override { return shared->GetSharedFlag(); }
    void SetSharedFlag(bool flag) override { shared->SetSharedFlag(flag); }

    // An effect's record is its type id and its block's trait list.
    void Load(XFile& stream) override
    {
        shared->Load(stream);
        OnBlockLoaded();
    }
    void Save(XFileBuffer& buffer) const override
    {
        XFileObjectTyped::Save(buffer);
        shared->Save(buffer);
    }

    Block& GetBlock() const { return *shared; }

protected:
    virtual void OnBlockLoaded() {}

    Block* shared;
};

// The kinds with one texture-coordinate animation, which takes its type, speed and tile
// counts from the block's "AnimationUV" traits after every load.
template <class Kind, class Block>
class TEffectAnimated : public TEffect<Kind, Block> {
public:
    void ResetUVAnimation() override { animation.Reset(); }
    XAnimationUV* GetUVAnimation() override { return &animation; }

protected:
    void OnBlockLoaded() override
    {
        const Block& block = *this->shared;
        animation.type = block.animType;
        animation.tilesU = static_cast<uint32_t>(block.animTilesU.Get());
        animation.tilesV = static_cast<uint32_t>(block.animTilesV.Get());
        animation.SetSpeed(block.animSpeed);
    }

    XAnimationUV animation;
};
