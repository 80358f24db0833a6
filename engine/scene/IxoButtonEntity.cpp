// IxoButtonEntity: an image button with normal, hover, pressed and selected looks.
#include "engine/scene/IxoButtonEntity.h"

#include "engine/core/IxoString.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoFramesEntity.h"
#include "engine/scene/IxoStringEntity.h"

#include <cmath>

namespace {

// A white, opaque, alpha-blended state on the texture, handed over to its first holder.
IxoTextureState* whiteState(IxoTexture* texture)
{
    IxoTextureState* state = new IxoTextureState(1, 1, 1, 1, texture, IxoRenderState::kBlendAlpha);
    state->dropInitialRef();
    return state;
}

} // namespace

IxoButtonEntity::IxoButtonEntity(const IxoButtonDesc& desc, bool focusable)
    : IxoUIEntity(focusable, desc.listener, desc.hoverCommandId), mClickCommandId(desc.clickCommandId),
      mAnimated(desc.animated)
{
    // The frames child comes first because the button copies its size from it, and the label's
    // centre below is worked out from that size. A texture without frames leaves the box at 0 by
    // 0.
    mFrames = addChild(std::make_unique<IxoFramesEntity>(whiteState(desc.texture)));
    mWidth  = mFrames->mWidth;
    mHeight = mFrames->mHeight;
    if (desc.labelText != nullptr && desc.labelFont != nullptr) {
        IxoString* text = new IxoString(desc.labelText, 0);
        text->dropInitialRef();
        auto label       = std::make_unique<IxoStringEntity>(text, 0.0f, whiteState(desc.labelFont), false);
        mLabel           = label.get();
        mLabel->mHAnchor = kAnchorCentre;
        mLabel->mVAnchor = kAnchorMiddle;
        // The centre is floored to a whole unit: a button 101 wide puts the label at 50, not 50.5.
        // The label's own anchors then centre its text about that point.
        mLabel->mTransform.mTranslation[0] = std::floor(mWidth * 0.5f);
        mLabel->mTransform.mTranslation[1] = std::floor(mHeight * 0.5f) + float(desc.labelYOffset);
        addChild(std::move(label));
    }
    setState(0);
}

void IxoButtonEntity::onPress()
{
    setState(2);
}

void IxoButtonEntity::onClick()
{
    setState(1);
    // The command goes out last, so nothing in this method touches the button after the listener
    // has run.
    if (mListener != nullptr)
        mListener->command(mClickCommandId);
}

void IxoButtonEntity::onEnter(bool pressed)
{
    setState(pressed ? 2 : 1);
}

void IxoButtonEntity::onLeave()
{
    setState(0);
}

void IxoButtonEntity::onStateChanged(int32_t state)
{
    // Selection matters only in states 0 and 1: a selected button still shows the pressed frame
    // while held, and goes back to frame 3 on release. Any other state leaves the frame as it was.
    switch (state) {
    case 0:
        mFrames->mFrame = float(mSelected ? kFrameSelected : kFrameNormal);
        break;
    case 1:
        mFrames->mFrame = float(mSelected ? kFrameSelected : kFrameHover);
        break;
    case 2:
        mFrames->mFrame = float(kFramePressed);
        break;
    default:
        break;
    }
}

void IxoButtonEntity::setSelected(bool selected)
{
    // The flag is written before the state, since onStateChanged reads it to choose the frame.
    mSelected = selected;
    setState(0);
}
