// IxoUITextEntry: a one-line text field with a background, a blinking caret and typed letters.
#pragma once

#include "engine/scene/IxoUIEntity.h"

#include <cstdint>

class IxoQuadEntity;
class IxoString;
class IxoStringEntity;
class IxoTexture;

// What a text entry is built from, in this order.
struct IxoTextEntryDesc {
    IxoString*  text; // edited in place; its capacity is the field's length limit
    IxoTexture* font;
    float       r, g, b, a; // background
    int32_t     width, height;
    int32_t     textX, textYOffset; // the text's left edge, and its middle above height / 2
    bool        masked;             // draws '*' for every character
};

// Typing: letter keys (capitals and small letters have their own engine codes) and digit keys
// (the keypad's too) append their character, DELETE removes the last one; any other
// key changes nothing, and a full field refuses more. Every key restarts the caret's blink.
// While focused the caret shows for the first half of each second after the last key, just
// after the text; without the focus it is hidden. The text object is shared with its owner,
// which keeps its own reference (see IxoStringEntity). The entry sends no commands.
class IxoUITextEntry : public IxoUIEntity {
public:
    static constexpr float kBlinkPeriod   = 1.0f;
    static constexpr float kCaretShownFor = 0.5f;

    IxoUITextEntry(const IxoTextEntryDesc& desc, bool focusable);

    void keyDown(int32_t key) override;
    void keyUp(int32_t key) override;
    void update(float dt) override;

    // The character a key types, or 0.
    static char characterOf(int32_t key);

    IxoQuadEntity*   background() const { return mBackground; }
    IxoStringEntity* textEntity() const { return mText; }
    IxoStringEntity* caret() const { return mCaret; }

    float mCaretTimer = 0.0f;

private:
    float textY() const;

    IxoQuadEntity*   mBackground = nullptr; // children, owned through the tree
    IxoStringEntity* mText       = nullptr;
    IxoStringEntity* mCaret      = nullptr;
    int32_t          mTextX;
    int32_t          mTextYOffset;
};
