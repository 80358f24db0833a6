// IxoUITextEntry: a one-line text field with a background, a blinking caret and typed letters.
#include "engine/scene/IxoUITextEntry.h"

#include "engine/core/IxoKeys.h"
#include "engine/core/IxoString.h"
#include "engine/render/IxoRenderState.h"
#include "engine/scene/IxoMesh.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoStringEntity.h"

IxoUITextEntry::IxoUITextEntry(const IxoTextEntryDesc& desc, bool focusable)
    : IxoUIEntity(focusable, nullptr, 0), mTextX(desc.textX), mTextYOffset(desc.textYOffset)
{
    mWidth  = float(desc.width);
    mHeight = float(desc.height);

    IxoColorState* back = new IxoColorState(desc.r, desc.g, desc.b, desc.a, IxoRenderState::kBlendAlpha);
    back->dropInitialRef();
    mBackground = addChild(std::make_unique<IxoQuadEntity>(0));
    mBackground->setRenderState(back);
    mBackground->mesh()->scale(mWidth, mHeight, 1.0f);
    mBackground->mWidth  = mWidth;
    mBackground->mHeight = mHeight;

    // One white font state serves the text and the caret.
    IxoTextureState* font = new IxoTextureState(1, 1, 1, 1, desc.font, IxoRenderState::kBlendAlpha);
    font->dropInitialRef();
    mText           = addChild(std::make_unique<IxoStringEntity>(desc.text, -1.0f, font, desc.masked));
    IxoString* dash = new IxoString("-", 0);
    dash->dropInitialRef();
    mCaret = addChild(std::make_unique<IxoStringEntity>(dash, 0.0f, font, false));
    for (IxoStringEntity* line : {mText, mCaret}) {
        line->mVAnchor                   = kAnchorMiddle;
        line->mTransform.mTranslation[0] = float(mTextX);
        line->mTransform.mTranslation[1] = textY();
    }
    mCaret->mVisible = false; // shown only while focused
}

float IxoUITextEntry::textY() const
{
    // The height is halved as an integer: a height of 25 with an offset of 3 gives 12 + 3 = 15.
    return float(int32_t(mHeight) / 2 + mTextYOffset);
}

char IxoUITextEntry::characterOf(int32_t key)
{
    // Each range maps by its distance from the first key, so the codes within a range must be
    // consecutive.
    if (key >= kIxoKeyUpperA && key <= kIxoKeyUpperZ)
        return char('A' + (key - kIxoKeyUpperA));
    if (key >= kIxoKeyLowerA && key <= kIxoKeyLowerZ)
        return char('a' + (key - kIxoKeyLowerA));
    if (key >= kIxoKeyDigit0 && key <= kIxoKeyDigit9)
        return char('0' + (key - kIxoKeyDigit0));
    if (key >= kIxoKeyPad0 && key <= kIxoKeyPad9)
        return char('0' + (key - kIxoKeyPad0));
    // keyDown takes 0 as false and leaves the string alone.
    return 0;
}

void IxoUITextEntry::keyDown(int32_t key)
{
    if (IxoString* text = mText->text()) {
        if (key == kIxoKeyDelete)
            text->removeLast();
        else if (const char c = characterOf(key))
            text->append(c);
    }
    // A timer of 0 makes the caret visible at the next focused update, so it does not vanish while
    // someone types.
    mCaretTimer = 0.0f;
    mText->relayout();
}

void IxoUITextEntry::keyUp(int32_t /*key*/) {}

void IxoUITextEntry::update(float dt)
{
    if (!mFocused) {
        mCaret->mVisible = false;
        return;
    }
    mCaretTimer += dt;
    // Subtracting keeps the overshoot and so the rhythm: 1.02 becomes 0.02.
    if (mCaretTimer > kBlinkPeriod)
        mCaretTimer -= kBlinkPeriod;
    mCaret->mVisible = mCaretTimer < kCaretShownFor;
    // The string's owner may have changed it as well, so the layout is renewed before its width
    // places the caret.
    mText->relayout();
    mCaret->mTransform.mTranslation[0] = float(mTextX) + mText->mWidth;
    mCaret->mTransform.mTranslation[1] = textY();
}
