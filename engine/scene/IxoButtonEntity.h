// IxoButtonEntity: an image button with normal, hover, pressed and selected looks.
#pragma once

#include "engine/scene/IxoUIEntity.h"

#include <cstdint>

class IxoFramesEntity;
class IxoStringEntity;
class IxoTexture;

// What a button is built from, in this order.
struct IxoButtonDesc {
    IxoTexture* texture;  // a strip: 0 normal, 1 hover, 2 pressed, 3 selected
    IxoObject*  listener; // told the click and hover commands; not retained
    int32_t     clickCommandId;
    int32_t     reserved;  // 0
    const char* labelText; // optional; drawn centred on the button
    IxoTexture* labelFont;
    int32_t     labelYOffset;
    int32_t     hoverCommandId;
    bool        animated; // no look of its own: every button shows its state's frame
};

// The button's box is its frame 0. Its looks follow its state: 0 normal (selected: frame 3),
// 1 hover (selected: frame 3), 2 pressed; a texture without a frame asked for shows frame 0,
// since the frame wraps round the strip. A click (a release after a press on the button) shows
// the hover look and then sends the click command; without a listener nothing is sent.
class IxoButtonEntity : public IxoUIEntity {
public:
    static constexpr int32_t kFrameNormal   = 0;
    static constexpr int32_t kFrameHover    = 1;
    static constexpr int32_t kFramePressed  = 2;
    static constexpr int32_t kFrameSelected = 3;

    IxoButtonEntity(const IxoButtonDesc& desc, bool focusable);

    void onPress() override;
    void onClick() override;
    void onEnter(bool pressed) override;
    void onLeave() override;
    void onStateChanged(int32_t state) override;

    // Marks the current choice of a group (tabs, options); back to state 0.
    void setSelected(bool selected);

    IxoFramesEntity* frames() const { return mFrames; }
    IxoStringEntity* label() const { return mLabel; }

    int32_t mClickCommandId;
    bool    mAnimated;
    bool    mSelected = false;

private:
    IxoFramesEntity* mFrames = nullptr; // child, owned through the tree
    IxoStringEntity* mLabel  = nullptr; // child, owned through the tree
};
