// Buttons and text entries: looks and commands by event, typing, the caret, and a screen's routing.
#include "engine/core/IxoHandler.h"
#include "engine/core/IxoString.h"
#include "engine/scene/IxoButtonEntity.h"
#include "engine/scene/IxoFramesEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "engine/scene/IxoUITextEntry.h"
#include "tests/scene/PloStripFont.h"

#include <gtest/gtest.h>
#include <memory>

#include <string>
#include <vector>

namespace {

// Notes every command it is sent.
class RecordingListener : public IxoObject {
public:
    // Answers true for any id; the tests look only at which ids arrived and in what order.
    bool command(int32_t id) override
    {
        commands.push_back(id);
        return true;
    }
    std::vector<int32_t> commands;
};

// The click id is also a base: the screen fixture gives its buttons kClick + 0, 1 and 2, so other
// ids used here must stay clear of 1003 to 1005. The hover id is shared by all buttons and does
// not tell which one sent it.
constexpr int32_t kClick = 1003;
constexpr int32_t kHover = 1000;

// A button strip of the given number of looks, each 40 x 20.
std::unique_ptr<IxoBMPTexture> buttonStrip(int frames)
{
    // Reuses the font strip builder, with each look standing as one glyph. The parentheses matter:
    // the vector gets the given number of elements, each 40, so 4 looks give {40, 40, 40, 40}.
    return ploStripFont(std::vector<int>(size_t(frames), 40), 20);
}

// Holds plain pointers to the texture and listener, so the caller keeps both alive for as long as
// the button. The tests declare the strip before the button for that reason.
IxoButtonDesc buttonDesc(IxoTexture* texture, IxoObject* listener, int32_t click = kClick,
                         int32_t hover = kHover)
{
    // The values are matched to the fields by position, so this list has to follow the order in
    // which the struct declares them. The label fields stay empty, which gives a button without a
    // label.
    return {texture, listener, click, 0, nullptr, nullptr, 0, hover, false};
}

// The index of the look on display. As the table below shows, 0 is idle, 1 hover, 2 pressed and 3
// selected.
int frameShown(const IxoButtonEntity& button)
{
    return button.frames()->frameIndex();
}

} // namespace

TEST(IxoButtonEntity, LooksAndCommandsFollowTheEvents)
{
    // The two fields with defaults stand last so that most rows can leave them out.
    struct Case {
        const char*          title;
        std::string          events; // p press, r release, e enter, l leave, x reset, s select
        std::vector<int>     frames;
        std::vector<int32_t> commands;
        int                  stripFrames = 4;
        bool                 enabled     = true;
    };
    // Each letter in events has one entry in frames. Take "pler": the press shows 2, leaving shows
    // 0, coming back while held shows 2 again and sends the hover command, and the release shows 1
    // and sends the click. In "plxr" the reset drops the held press, so the later release sends
    // nothing. A strip of three looks has no index 3, so a selected button falls back to 0.
    const std::vector<Case> cases = {
        {"press, release: a click", "pr", {2, 1}, {kClick}},
        {"hover, press, release", "epr", {1, 2, 1}, {kHover, kClick}},
        {"press, leave, reset, release elsewhere: no click", "plxr", {2, 0, 0, 0}, {}},
        {"re-entering while held shows it pressed", "pler", {2, 0, 2, 1}, {kHover, kClick}},
        {"a reset after a hover", "ex", {1, 0}, {kHover}},
        {"selected: idle and hover show selected, held pressed", "sepr", {3, 3, 2, 3}, {kHover, kClick}},
        {"three looks: selected shows the first", "se", {0, 0}, {kHover}, 3},
        {"disabled: nothing at all", "eprlx", {0, 0, 0, 0, 0}, {}, 4, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.title);
        auto              strip = buttonStrip(tc.stripFrames);
        RecordingListener listener;
        IxoButtonEntity   button(buttonDesc(strip.get(), &listener), false);
        // A new button shows its first look and takes its size from one look, not from the whole
        // strip.
        EXPECT_EQ(frameShown(button), 0);
        EXPECT_FLOAT_EQ(button.mWidth, 40);
        EXPECT_FLOAT_EQ(button.mHeight, 20);
        button.mEnabled = tc.enabled;
        std::vector<int> frames;
        for (char event : tc.events) {
            switch (event) {
            case 'p':
                button.press(5, 5);
                break;
            case 'r':
                button.release(5, 5);
                break;
            case 'e':
                button.enter(5, 5);
                break;
            case 'l':
                // x 50 lies beyond the 40 wide button, whereas the other events are at a point
                // inside it.
                button.leave(50, 5);
                break;
            case 'x':
                button.reset();
                break;
            case 's':
                button.setSelected(true);
                break;
            }
            // Noted after every event and not just at the end, so a wrong look in the middle of a
            // sequence is caught too.
            frames.push_back(frameShown(button));
        }
        EXPECT_EQ(frames, tc.frames);
        EXPECT_EQ(listener.commands, tc.commands);
    }
}

TEST(IxoButtonEntity, WithoutAListenerAClickOnlyChangesTheLook)
{
    auto            strip = buttonStrip(4);
    // With a null listener both the hover and the click have nobody to go to, yet the look still
    // moves on to hover after the release.
    IxoButtonEntity button(buttonDesc(strip.get(), nullptr), false);
    button.enter(1, 1);
    button.press(1, 1);
    button.release(1, 1);
    EXPECT_EQ(frameShown(button), 1);
    // The button keeps the x of the pointer events it was given.
    EXPECT_FLOAT_EQ(button.mLastX, 1);
}

TEST(IxoButtonEntity, ALabelSitsCentredOverTheLooks)
{
    auto          strip = buttonStrip(4);
    auto          font  = ploStripFont(ploGlyphWidths(95, 8));
    IxoButtonDesc desc  = buttonDesc(strip.get(), nullptr);
    desc.labelText      = "OK";
    desc.labelFont      = font.get();
    desc.labelYOffset   = 1;
    IxoButtonEntity button(desc, false);
    ASSERT_NE(button.label(), nullptr);
    // The looks and the label are both children of the button; a plain button has the looks alone.
    EXPECT_EQ(button.childCount(), 2);
    EXPECT_STREQ(button.label()->text()->getText(), "OK");
    // Half the button's width, 40 / 2 = 20, and half its height plus the label offset, 20 / 2 + 1
    // = 11. The centre anchor then spreads the text evenly around that x.
    EXPECT_FLOAT_EQ(button.label()->mTransform.mTranslation[0], 20);
    EXPECT_FLOAT_EQ(button.label()->mTransform.mTranslation[1], 11);
    EXPECT_EQ(button.label()->mHAnchor, IxoEntity::kAnchorCentre);

    IxoButtonEntity plain(buttonDesc(strip.get(), nullptr), false);
    EXPECT_EQ(plain.label(), nullptr);
    EXPECT_EQ(plain.childCount(), 1);
}

namespace {

// A text entry 200 x 20 on a font of 95 glyphs, each 8 wide, '*' 6, the '-' caret 5.
class TextEntry : public ::testing::Test {
protected:
    // The text is the fixture's, as a profile's name field is the profile's: its creation
    // reference is the owner's, so the entries' letting go never deletes it.
    void             TearDown() override { delete text; }
    // Places the text 5 from the left and 2 below the middle of a 200 x 20 entry. The text and
    // font are only lent, so both must outlive any entry built from this.
    IxoTextEntryDesc desc(bool masked = false)
    {
        return {text, font.get(), 0.1f, 0.2f, 0.3f, 1, 200, 20, 5, -2, masked};
    }

    // The star is narrower than the letters so that a masked width cannot be mistaken for a plain
    // one: three stars measure 16, three letters 22.
    std::unique_ptr<IxoBMPTexture> font = ploStripFont(ploGlyphWidths(95, 8, {{'*', 6}, {'-', 5}}));
    // Starts empty with room for 4 characters, the limit that the typing test runs into.
    IxoString*                     text = new IxoString(nullptr, 4);
};

} // namespace

TEST_F(TextEntry, KeysTypeLettersAndDigitsUpToTheCapacity)
{
    IxoUITextEntry entry(desc(), true);
    struct Step {
        int32_t     key;
        const char* text;
    };
    // Key 1 types A and 52 types z. Digits come from two groups of keys: 53 and 63 both type 0, 62
    // and 72 both type 9. Key 86 takes away the last character and does nothing on an empty text.
    // The first 26 finds the text full at 4 characters and is dropped, and 77, 0 and 105 type
    // nothing even though there is room.
    const std::vector<Step> steps = {
        {86, ""},    {1, "A"},     {52, "Az"},   {77, "Az"},  {63, "Az0"}, {53, "Az00"}, {26, "Az00"},
        {86, "Az0"}, {72, "Az09"}, {80, "Az09"}, {86, "Az0"}, {0, "Az0"},  {105, "Az0"}, {62, "Az09"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "key " << step.key);
        // Set away from zero before each key, so the check below proves a restart. It holds for
        // keys that type nothing as well.
        entry.mCaretTimer = 0.7f;
        entry.routeKeyDown(step.key);
        EXPECT_STREQ(text->getText(), step.text);
        EXPECT_FLOAT_EQ(entry.mCaretTimer, 0); // every key restarts the blink
        // Spacing -1: each glyph 8, minus one per gap.
        const float glyphs = float(std::string(step.text).size());
        // "Az0" gives 3 * 8 - 2 = 22. With no glyphs the formula gives 0 - (-1) = 1, the same 1
        // pixel that shifts the caret of an empty entry.
        EXPECT_FLOAT_EQ(entry.textEntity()->mWidth, glyphs * 8 - (glyphs - 1));
    }
    entry.mEnabled = false;
    entry.routeKeyDown(1);
    EXPECT_STREQ(text->getText(), "Az09");
}

TEST_F(TextEntry, CaretBlinksAfterTheTextWhileFocused)
{
    IxoUITextEntry entry(desc(), true);
    EXPECT_FLOAT_EQ(entry.mWidth, 200);
    EXPECT_FLOAT_EQ(entry.textEntity()->mTransform.mTranslation[0], 5);
    EXPECT_FLOAT_EQ(entry.textEntity()->mTransform.mTranslation[1], 8); // 20 / 2 - 2
    EXPECT_EQ(entry.textEntity()->mVAnchor, IxoEntity::kAnchorMiddle);

    // Time spent without the focus does not count toward the blink: the first focused update below
    // reads 0.25 again.
    entry.updateRecursive(0.25f);
    EXPECT_FALSE(entry.caret()->mVisible); // not focused
    entry.setFocused(true);
    std::vector<bool> shown;
    // Nine steps of a quarter second cover two full rounds and the start of a third. The caret
    // shows at 0.25 and is already hidden at 0.5.
    for (int i = 0; i < 9; ++i) {
        entry.updateRecursive(0.25f);
        shown.push_back(entry.caret()->mVisible);
    }
    // Timer 0.25, 0.5, 0.75, 1.0, 0.25, ...
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, false, true, false, false, false, true}));
    // An empty text measures +1 with spacing -1: the caret starts one pixel right of the text.
    EXPECT_FLOAT_EQ(entry.caret()->mTransform.mTranslation[0], 6);

    // The loop ended at 0.25, so the next update would reach 0.5 and hide the caret. It shows
    // because the keys put the timer back to 0. Two letters measure 16 - 1 = 15, which places it
    // at 20.
    entry.routeKeyDown(2);
    entry.routeKeyDown(3);
    entry.updateRecursive(0.25f);
    EXPECT_TRUE(entry.caret()->mVisible);
    EXPECT_FLOAT_EQ(entry.caret()->mTransform.mTranslation[0], 5 + 15);
    EXPECT_FLOAT_EQ(entry.caret()->mTransform.mTranslation[1], 8);
}

TEST_F(TextEntry, AMaskedEntryPlacesTheCaretAfterTheStars)
{
    text->setText("abc");
    IxoUITextEntry entry(desc(true), true);
    entry.setFocused(true);
    // The caret is placed during the update, so its position can be read only after one. Three
    // stars are 18 less two gaps, 16; measured by the real letters the caret would stand at 27 and
    // not 21.
    entry.updateRecursive(0.1f);
    EXPECT_FLOAT_EQ(entry.textEntity()->mWidth, 6 * 3 - 2);
    EXPECT_FLOAT_EQ(entry.caret()->mTransform.mTranslation[0], 5 + 16);
    EXPECT_STREQ(text->getText(), "abc"); // masking changes only what is drawn
}

namespace {

// Three buttons side by side (40 wide, from x 0, 50 and 100) and a text entry at x 200, as a
// menu builds them, under one root; the screen routes the pointer and keys to them.
class MenuScreen : public IxoHandler {
public:
    MenuScreen() : IxoHandler(false, false, 1) {}

    // The hooks are left empty, so what lands in the two lists comes from the routing alone.
    void onAppEvent(int32_t) override {}
    void update(float) override {}
    void buildScene() override {}
    void hook15() override {}
    void onActivate() override {}
    void onExit() override {}
    void onCovered() override {}
    void onRevealed() override {}
    void keyDown(int32_t key) override { keys.push_back(key); }
    // The buttons name the screen as their listener, so their hovers and clicks end up here in
    // order.
    bool command(int32_t id) override
    {
        commands.push_back(id);
        return true;
    }

    std::vector<int32_t> commands;
    std::vector<int32_t> keys;
};

// Builds on the text fixture for its text and font, and adds a tree that owns the widgets and a
// screen that knows them by name.
class ScreenWidgets : public TextEntry {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            // Each button gets its own click id, so the command tells which one was clicked: 1003,
            // 1004 or 1005.
            buttons[i] = new IxoButtonEntity(buttonDesc(strip.get(), &screen, kClick + i), false);
            // Steps of 50 under a width of 40 leave gaps between the buttons, such as 40 to 50,
            // where the pointer hits nothing.
            buttons[i]->mTransform.mTranslation[0] = float(50 * i);
            root->addChild(std::unique_ptr<IxoEntity>(buttons[i]));
            // The tree takes ownership and the screen is given the bare pointer, so the widgets
            // must not be deleted while the screen may still route to them.
            screen.addUIEntity(("button" + std::to_string(i)).c_str(), buttons[i]);
        }
        entry                             = new IxoUITextEntry(desc(), true);
        entry->mTransform.mTranslation[0] = 200;
        root->addChild(std::unique_ptr<IxoEntity>(entry));
        screen.addUIEntity("nameEntry", entry);
        screen.activate();
    }
    void TearDown() override
    {
        // The order matters. The focus is dropped while the entry still exists, then the widgets
        // go while the screen they send to is alive, and the text goes last because the entry
        // refers to it. Left to the member destructors, the screen would go before the tree, and
        // the text would already be deleted.
        screen.setFocus(nullptr);
        root.reset();
        TextEntry::TearDown();
    }

    std::unique_ptr<IxoBMPTexture> strip = buttonStrip(4);
    std::unique_ptr<IxoEntity>     root  = std::make_unique<IxoEntity>();
    MenuScreen                     screen;
    IxoButtonEntity*               buttons[3] = {};
    IxoUITextEntry*                entry      = nullptr;
};

} // namespace

TEST_F(ScreenWidgets, PointerRoutingSendsTheSameCommandsAsTheTable)
{
    struct Step {
        char  op; // m move, d down, u up
        float x;
    };
    struct Case {
        const char*          title;
        std::vector<Step>    steps;
        std::vector<int32_t> commands;
        std::vector<int>     frames; // of the three buttons afterwards
    };
    // In the slide off and back case the press at 110 comes without a move, so it sends no hover;
    // x 160 is past the last button, and the return to 110 sends the one hover before the click.
    // In the second case the release at 60 falls on a button that was not pressed, so no click
    // follows and that button is left showing hover.
    const std::vector<Case> cases = {
        {"hover, press, release on one button",
         {{'m', 10}, {'d', 10}, {'u', 12}},
         {kHover, kClick},
         {1, 0, 0}},
        {"press on one, release on another: no click",
         {{'m', 10}, {'d', 10}, {'m', 60}, {'u', 60}},
         {kHover, kHover},
         {0, 1, 0}},
        {"press, slide off to nothing, release", {{'d', 10}, {'m', 45}, {'u', 45}}, {}, {0, 0, 0}},
        {"slide off and back while held, then release",
         {{'d', 110}, {'m', 160}, {'m', 110}, {'u', 110}},
         {kHover, kClick + 2},
         {0, 0, 1}},
        {"straight from one button to the next", {{'m', 10}, {'m', 55}}, {kHover, kHover}, {0, 1, 0}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.title);
        // Takes the pointer far below the widgets and lets go there, so no hover or held press
        // carries over from the case before. The log is cleared after that, as those two calls
        // belong to no case.
        screen.mouseMove(300, 300);
        screen.mouseUp(1, 300, 300);
        screen.commands.clear();
        for (const Step& step : tc.steps) {
            if (step.op == 'm')
                screen.mouseMove(step.x, 10);
            else if (step.op == 'd')
                screen.mouseDown(1, step.x, 10);
            else
                screen.mouseUp(1, step.x, 10);
        }
        EXPECT_EQ(screen.commands, tc.commands);
        EXPECT_EQ(
            (std::vector<int>{frameShown(*buttons[0]), frameShown(*buttons[1]), frameShown(*buttons[2])}),
            tc.frames);
    }
}

TEST_F(ScreenWidgets, TheEntryTakesTheFocusAndTheKeysFirst)
{
    // Without a focused widget the key reaches only the screen: the text stays empty, but the key
    // is the first of the three in the list below.
    screen.routeKeyDown(1);
    EXPECT_STREQ(text->getText(), "");
    screen.mouseDown(1, 210, 10);
    screen.mouseUp(1, 210, 10);
    EXPECT_EQ(screen.focused(), static_cast<IxoWidget*>(entry));
    EXPECT_TRUE(entry->mFocused);
    screen.routeKeyDown(1);
    screen.routeKeyDown(54);
    EXPECT_STREQ(text->getText(), "A1");
    EXPECT_EQ(screen.keys, (std::vector<int32_t>{1, 1, 54})); // the screen sees them too

    // A button press does not take the focus; a hidden button is not hit.
    screen.mouseDown(1, 10, 10);
    EXPECT_EQ(screen.focused(), static_cast<IxoWidget*>(entry));
    // Clears only the root's own flag. The button keeps its own and is still not hit, so the hit
    // test takes hidden ancestors into account.
    root->setVisible(false, false);
    EXPECT_EQ(screen.hitTest(10, 10), nullptr);
    root->setVisible(true, false);
    buttons[0]->mEnabled = false;
    screen.commands.clear();
    // Ends the press begun above, before the button was disabled. Neither this release nor the
    // full click after it may send a command.
    screen.mouseUp(1, 10, 10);
    screen.mouseDown(1, 10, 10);
    screen.mouseUp(1, 10, 10);
    EXPECT_TRUE(screen.commands.empty());
}
