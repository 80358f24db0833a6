// The game factory: its resource table, the loading steps frame by frame, the mode sessions,
// and what the builders make when every file is missing.
#include "tests/game/ZorIZFactoryFixtures.h"

#include "engine/render/IxoBMPTexture.h"
#include "engine/render/IxoRenderState.h"
#include "engine/resource/IxoBMPTextureResource.h"
#include "engine/resource/IxoFileResource.h"
#include "engine/scene/IxoButtonEntity.h"
#include "engine/scene/IxoFramesEntity.h"
#include "engine/scene/IxoMeshEntity.h"
#include "engine/scene/IxoNumberEntity.h"
#include "engine/scene/IxoStringEntity.h"
#include "game/profile/ZorIZProfile.h"
#include "game/session/ZorIZGameMode.h"
#include "tests/support/PloBMPWriter.h"
#include "tests/support/PloDebugCapture.h"
#include "tests/support/PloFakeProfileHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// What newResource made for an id, as one comparable line.
std::string describe(IxoResource* resource)
{
    // A null answer gets its own word, so a table entry that makes no resource shows up as a
    // failed comparison and not as a crash.
    if (resource == nullptr)
        return "none";
    // The type is found by dynamic_cast, so the line tells which class the factory chose as well
    // as its settings. A packed file reads for example "file QPF_c.gvr packed", a recorded game
    // just "file pv00.qvr".
    if (auto* file = dynamic_cast<IxoFileResource*>(resource))
        return std::string("file ") + file->path() + (file->fileData()->packed() ? " packed" : "");
    // An image is described by the id of the file resource it reads, not by its own id; the file
    // name appears on that other resource's line.
    if (auto* image = dynamic_cast<IxoBMPTextureResource*>(resource))
        return "image of " + std::to_string(image->mFileId) + (image->mStrip ? " strip" : "") +
               (image->mWrap ? " wrap" : "");
    // A resource of neither class still gives text, so it fails against the expected line instead
    // of passing unseen.
    return "other";
}

} // namespace

TEST(ZorIZFactory, EveryIdOfTheTableMakesItsResource)
{
    // No file is needed here: the checks read the names, ids and flags a new resource carries, not
    // its contents.
    FactorySetup                          setup(FactorySetup::kNoFiles);
    // An image usually reads the file resource one id above it, as 1014 reads 1015. The menu tabs
    // differ: images 1172 to 1175 stand together and their files follow as a block, so the
    // distance is 4, as in 1173 to 1177.
    const std::pair<int32_t, const char*> cases[] = {
        {1000, "file QPF_c.gvr packed"},
        {1003, "file QPF_m.gvr packed"},
        {1004, "file pv00.qvr"},
        {1011, "file pv33.qvr"},
        {1014, "image of 1015 strip"},
        {1015, "file 3-2-1.gvr packed"},
        {1022, "image of 1023 strip"},
        {1023, "file fx-lineFlash.gvr packed"},
        {1026, "image of 1027"},
        {1034, "image of 1035 wrap"},
        {1038, "image of 1039 wrap"},
        {1040, "image of 1041 strip"},
        {1046, "image of 1047"},
        {1052, "image of 1053"},
        {1054, "image of 1055 strip"},
        {1120, "image of 1121 strip"},
        {1160, "image of 1161 strip"},
        {1162, "image of 1163"},
        {1170, "image of 1171"},
        {1172, "image of 1176"},
        {1173, "image of 1177"},
        {1175, "image of 1179"},
        {1176, "file 07.03.20_vekt_menuTab01.gvr packed"},
        {1179, "file 07.03.20_vekt_menuTab04.gvr packed"},
        {1184, "image of 1185 strip"},
        {1186, "image of 1187"},
        {1212, "image of 1213"},
        {1213, "file out-o-3px.gvr packed"},
    };
    for (auto [id, expected] : cases) {
        // The test owns what newResource returns and frees it at the end of the pass; the manager
        // is not asked for it.
        std::unique_ptr<IxoResource> resource(setup.factory.newResource(id));
        EXPECT_EQ(describe(resource.get()), expected) << id;
        // EXPECT_EQ lets the test go on after a mismatch, so a null resource must be kept away
        // from the id check.
        if (resource != nullptr) {
            EXPECT_EQ(resource->id(), id);
        }
    }
}

// Exactly four ids of the range are not the game's; they and every id outside it are reported.
TEST(ZorIZFactory, IdsOutsideTheTableAreReportedAndMakeNothing)
{
    FactorySetup         setup(FactorySetup::kNoFiles);
    std::vector<int32_t> unhandled;
    // The walk covers the whole id range, so an id that gains or loses its resource changes the
    // list compared below.
    for (int32_t id = ZorIZFactory::kFirstId; id <= ZorIZFactory::kLastId; ++id) {
        if (ZorIZFactory::isMinoImage(id))
            continue; // loaded at creation; covered below
        std::unique_ptr<IxoResource> resource(setup.factory.newResource(id));
        if (resource == nullptr)
            unhandled.push_back(id);
    }
    EXPECT_EQ(unhandled, (std::vector<int32_t>{1012, 1013, 1094, 1095}));
    // 999 and 1214 lie just outside the table's ends, 1000 and 1213; 1012 is one of the gaps
    // inside it.
    for (int32_t id : {999, 1214, 0, -1, 1012}) {
        PloDebugCapture debug;
        EXPECT_EQ(setup.factory.newResource(id), nullptr);
        EXPECT_TRUE(debug.asserted("IxoResourceMgr_newResource( ): unhandled resource")) << id;
    }
    // These other ways of asking for a resource answer nothing, even for 1026, which newResource
    // does handle.
    EXPECT_EQ(setup.factory.buildResource(1026), nullptr);
    EXPECT_EQ(setup.factory.newResourceByName("logo.gvr"), nullptr);
    EXPECT_EQ(setup.factory.hook11(7), 0);
}

// A mino image is loaded within its creation and cut into eight equal parts of its used width.
TEST(ZorIZFactory, MinoImagesAreLoadedAtOnceWithOneFramePerColour)
{
    // The setup starts without files and gets a single drawn one, so the pixel sizes below are
    // known exactly.
    FactorySetup setup(FactorySetup::kNoFiles);
    // The picture is eight squares of 22 pixels, 176 in all. The column x / 22 runs from 0 to 7,
    // so the grey step reaches at most 0xE0 in a channel and does not carry into the next one.
    setup.os.addFile("07.02.06_mino-07.gvr", ploPacked(ploWriteBMP(176, 22, [](int x, int) {
                         return 0xFF000000u | uint32_t(x / 22) * 0x202020u;
                     })));
    auto* resource = dynamic_cast<IxoBMPTextureResource*>(setup.manager.loadResourceBlocking(1016));
    ASSERT_NE(resource, nullptr);
    const IxoTexture* texture = resource->texture();
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->usable());
    ASSERT_EQ(texture->frameCount(), 8);
    // The picture is 176 pixels wide in a texture 256 wide, so the used part is 0.6875 of it.
    EXPECT_FLOAT_EQ(texture->mUsedX, 176.0f / 256.0f);
    for (int32_t i = 0; i < 8; ++i) {
        // Frames divide the used width, not the full texture: each is 0.6875 / 8 = 0.0859375 wide,
        // and frame 3 starts at 0.2578125. Dividing the full width would give 32 pixels a frame
        // instead of 22.
        EXPECT_FLOAT_EQ(texture->frame(i).u, float(i) * texture->mUsedX / 8) << i;
        EXPECT_FLOAT_EQ(texture->frame(i).du, texture->mUsedX / 8) << i;
        EXPECT_FLOAT_EQ(float(texture->mTextureWidth) * texture->frame(i).du, 22.0f) << "22 pixels";
    }

    // Within newResource itself: the resource it answers is loaded already.
    std::unique_ptr<IxoResource> direct(setup.factory.newResource(1018));
    ASSERT_NE(direct, nullptr);
    EXPECT_TRUE(direct->loaded()) << "a missing file still loads";
    // The eight frames are there even without a picture, so code that picks a frame by colour
    // finds one for a missing file too.
    EXPECT_EQ(dynamic_cast<IxoBMPTextureResource*>(direct.get())->texture()->frameCount(), 8);
}

// The loading steps against a platform without a single file: one sound per call, the effects
// volume and the first track in call 51, the tracks, the music volume and the first preload step
// in call 55, and the first true answer at call 162, kept from then on.
TEST(ZorIZFactory, LoadStepNumberingFrameByFrame)
{
    FactorySetup setup(FactorySetup::kNoFiles);
    // The two volumes differ, so a mix-up of effects and music would show. The profile must be set
    // before the first step, since the steps read the volumes from it.
    ZorIZProfile profile(1);
    profile.block().effectsVolume = 7;
    profile.block().musicVolume   = 2;
    setup.factory.setOwnProfile(&profile);

    // The first, empty entry stands for a call 0 that does not happen, so audio[n] holds what call
    // n did.
    std::vector<std::vector<std::string>> audio(1); // the audio calls of each call, from call 1
    int                                   firstTrue = 0;
    // The loop runs past the first true answer, at 162, to see that further calls are harmless.
    for (int call = 1; call <= 170; ++call) {
        // Clearing the record before the step leaves exactly this step's platform calls to be
        // sorted below; those that are not audio calls are passed over.
        setup.os.clearCalls();
        const bool               done = setup.factory.loadStep();
        std::vector<std::string> calls;
        for (const std::string& line : setup.os.calls())
            if (line.rfind("IxoOSApp_audio", 0) == 0)
                calls.push_back(line);
        audio.push_back(calls);
        if (done && firstTrue == 0)
            firstTrue = call;
        // Until a true answer is seen firstTrue is 0 and the step must answer false; from that
        // call on it must answer true. Updating firstTrue just above lets the first true call
        // itself pass.
        EXPECT_EQ(done, firstTrue != 0) << "stays true from call " << firstTrue << ", call " << call;
    }
    EXPECT_EQ(firstTrue, 162);

    EXPECT_TRUE(audio[1].empty()) << "call 1 does nothing";
    int sounds = 0;
    // Call n loads sound n - 1, so calls 2 to 50 go through sounds 1 to 49. Sound 15 has no file:
    // its turn, call 16, passes without an audio call, which leaves 48 sounds.
    for (int call = 2; call <= 50; ++call) {
        ASSERT_EQ(audio[call].size(), call == 16 ? 0u : 1u) << call;
        sounds += int(audio[call].size());
    }
    EXPECT_EQ(sounds, 48);
    EXPECT_EQ(setup.os.sounds.size(), 48u);
    EXPECT_EQ(setup.os.sounds.count(15), 0u);
    EXPECT_EQ(setup.os.sounds.count(0), 0u) << "the splash screen loads sound 0 itself";
    EXPECT_EQ(setup.os.sounds.at(1), "SFX_ButtonHover.wav");
    EXPECT_EQ(setup.os.sounds.at(49), "VO_TIME.wav");
    // This must stop the test when it fails, because the next lines index both entries.
    ASSERT_EQ(audio[51].size(), 2u);
    EXPECT_EQ(audio[51][0].rfind("IxoOSApp_audioSetSoundVolume", 0), 0u) << audio[51][0];
    EXPECT_EQ(audio[51][1].rfind("IxoOSApp_audioLoadMusic 0", 0), 0u) << audio[51][1];
    // The profile's volume counts in ninths: a setting of 7 reaches the platform as 7 / 9, about
    // 0.78.
    EXPECT_FLOAT_EQ(setup.os.soundVolume, float(7 / 9.0));
    for (int call = 52; call <= 54; ++call)
        ASSERT_EQ(audio[call].size(), 1u) << call;
    ASSERT_EQ(audio[55].size(), 1u);
    EXPECT_EQ(audio[55][0].rfind("IxoOSApp_audioSetMusicVolume", 0), 0u) << audio[55][0];
    EXPECT_FLOAT_EQ(setup.os.musicVolume, float(2 / 9.0));
    // Comparing the whole map also shows that there are four tracks and no more; the last one is a
    // sound effect file loaded as music.
    EXPECT_EQ(setup.os.music, (std::map<int32_t, std::string>{{0, "Music_Lantern.m4a"},
                                                              {1, "Music_ZigZag.m4a"},
                                                              {2, "Music_LanternDream.m4a"},
                                                              {3, "SFX_ButtonUp.wav"}}));
    for (int call = 56; call <= 170; ++call)
        EXPECT_TRUE(audio[call].empty()) << call;
    // Preloading starts in call 55, so call 170 is its step 116. The first true answer came at
    // step 108: the position goes on counting after the loading is done.
    EXPECT_EQ(setup.factory.preloadPosition(), 170 - 54);

    // Every preloaded resource was created; nothing else was asked for.
    std::set<int32_t> preload(ZorIZFactory::preloadIds(),
                              ZorIZFactory::preloadIds() + ZorIZFactory::kPreloadCount);
    // A set drops repeated ids, so equal sizes prove that no id is listed twice.
    EXPECT_EQ(preload.size(), size_t(ZorIZFactory::kPreloadCount));
    for (int32_t id : preload)
        EXPECT_NE(setup.manager.findResource(id), nullptr) << id;
    // The factory can make these ids, but they are not on the preload list, so they must still be
    // absent here.
    for (int32_t id : {1120, 1156, 1158, 1160})
        EXPECT_EQ(setup.manager.findResource(id), nullptr) << id;
}

// With every file missing the resources still load, and every builder makes an entity that
// measures 0 and has no frames to show.
TEST(ZorIZFactory, WithEveryFileMissingTheBuildersMakeEmptyEntities)
{
    FactorySetup setup(FactorySetup::kNoFiles);
    // All the work is in the condition; the loop ends at the first true answer.
    while (!setup.factory.loadStep()) {
    }
    // The ids mix plain images, a font, a menu tab and a mino image; 9999 is outside the table,
    // and an entity must come back for it all the same.
    for (int32_t id : {1026, 1030, 1040, 1172, 1016, 9999}) {
        std::unique_ptr<IxoQuadEntity> image = setup.factory.makeImage(id, kZorIZPlain, {10, 20, 2, 16});
        EXPECT_EQ(image->getWidth(), 0.0f) << id;
        EXPECT_EQ(image->getHeight(), 0.0f) << id;
        // The placement is kept although there is nothing to draw: x and y come first, then the
        // horizontal and the vertical anchor.
        EXPECT_EQ(image->mTransform.mTranslation[0], 10.0f);
        EXPECT_EQ(image->mHAnchor, 2);
        EXPECT_EQ(image->mVAnchor, 16);
    }
    for (int32_t id : {1050, 1184, 1016}) {
        std::unique_ptr<IxoFramesEntity> burst =
            setup.factory.makeFadingAnimation({id, 0.7f, 3}, kZorIZAdditive, {0, 0});
        // The mino image 1016 keeps its eight frames without a file, but they measure 0 like the
        // others.
        EXPECT_EQ(burst->mFrameCount, id == 1016 ? 8 : 0) << id;
        EXPECT_EQ(burst->getWidth(), 0.0f) << id;
        burst->startAnimations();
        // Running the animation with no frames must not pick one. The frame index is checked just
        // for the empty bursts, since the mino image may have moved on.
        burst->updateRecursive(0.35f);
        if (burst->mFrameCount == 0) {
            EXPECT_EQ(burst->frameIndex(), 0) << id;
        }
    }
}

// Each session reads its own mode's rule file; another mode makes nothing at all, and a rule
// file that is empty or broken gives a session that refuses to start.
TEST(ZorIZFactory, CreateGameForEachModeAndForBrokenRuleFiles)
{
    FactorySetup    setup(FactorySetup::kRuleFiles);
    // The sessions keep plain pointers to the screen and the profile, so both are declared outside
    // the loop and outlive them.
    RecordingScreen screen;
    ZorIZProfile    profile(1);
    for (int32_t mode = 0; mode < 4; ++mode) {
        std::unique_ptr<ZorIZGameSession> session = setup.factory.createGame(mode, &screen, &profile);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->mode(), mode);
        EXPECT_TRUE(session->usable()) << mode;
        EXPECT_EQ(session->profile(), &profile);
        EXPECT_EQ(session->factory(), &setup.factory);
        EXPECT_EQ(session->gameScreen(), &screen);
        EXPECT_TRUE(session->startGame(7, 1, 0, false));
    }
    // The four valid modes have brought in their rule files by now; this count is the baseline for
    // the refused ones.
    const int32_t listed = setup.manager.resources().count();
    // 4 is the first number past the last mode. A wrong mode must be turned down before a resource
    // is created, or the count would grow.
    for (int32_t mode : {4, -1, 100}) {
        EXPECT_EQ(setup.factory.createGame(mode, &screen, &profile), nullptr) << mode;
        EXPECT_EQ(setup.manager.resources().count(), listed) << "nothing created";
    }

    // The four modes get four different faults: an empty file, one that ends after seven bytes,
    // one cut in half and none at all.
    FactorySetup broken(FactorySetup::kNoFiles);
    broken.os.addFile("QPF_c.gvr", {});
    broken.os.addFile("QPF_s.gvr", ploPacked({'Q', 'P', 'F', '2', 1, 2, 3}));
    // Packing works byte by byte, so half of the packed file unpacks to a correct beginning that
    // stops midway. It tests the reader's end of data, not its view of the header.
    std::vector<uint8_t> cut = runFolderBytes("QPF_ms.gvr");
    cut.resize(cut.size() / 2);
    broken.os.addFile("QPF_ms.gvr", cut);
    for (int32_t mode = 0; mode < 4; ++mode) { // marathon's file is missing
        std::unique_ptr<ZorIZGameSession> session = broken.factory.createGame(mode, &screen, &profile);
        // Unlike a wrong mode, a bad rule file still gives a session; callers have to ask usable()
        // or look at what startGame answers.
        ASSERT_NE(session, nullptr);
        EXPECT_FALSE(session->usable()) << mode;
        EXPECT_FALSE(session->startGame(7, 1, 0, false)) << mode;
        // A session that did not start must survive a step and still know the name of its mode.
        session->step(1.0f);
        EXPECT_STREQ(session->modeName(), zorizModeName(mode));
    }
}

// cInstance points to the factory created last. A factory that is destroyed clears it only when it
// still points to that factory, so the two may go in either order.
TEST(ZorIZFactory, ASecondFactoryIsReportedAndReplacesTheFirst)
{
    IxoResourceMgr manager;
    auto           first = std::make_unique<ZorIZFactory>(&manager);
    EXPECT_EQ(ZorIZFactory::cInstance, first.get());
    PloDebugCapture debug;
    IxoResourceMgr  other;
    auto            second = std::make_unique<ZorIZFactory>(&other);
    EXPECT_TRUE(debug.asserted("ZorIZFactory( ): Already instantiated!"));
    EXPECT_EQ(ZorIZFactory::cInstance, second.get());
    // The older factory goes first: cInstance must stay on the second one and not be cleared.
    first.reset();
    EXPECT_EQ(ZorIZFactory::cInstance, second.get());
    second.reset();
    EXPECT_EQ(ZorIZFactory::cInstance, nullptr);
}

namespace {

// Keeps the command ids a widget sends.
class CommandLog : public IxoObject {
public:
    bool command(int32_t id) override
    {
        ids.push_back(id);
        return true;
    }
    // Ids in order of arrival, so a test can check the sequence as well as the set.
    std::vector<int32_t> ids;
};

} // namespace

// Buttons and texts from the run folder's art: the font state of the given colour and blend on
// the font texture, the box the anchors place, and the commands a button sends.
TEST(ZorIZFactory, ButtonsAndTextsFromTheGamesArt)
{
    FactorySetup                     setup;
    // Declared before the button, so it is destroyed after the button that sends to it.
    CommandLog                       listener;
    std::unique_ptr<IxoButtonEntity> button =
        setup.factory.makeButton({1122, 1005, 1000, nullptr, 0, 0, 77}, &listener, {242, 100, 2, 16});
    const IxoTexture* look = setup.factory.texture(1122);
    // Stops the test here, because the width check below reads frame 0.
    ASSERT_GE(look->frameCount(), 3);
    EXPECT_FALSE(button->isFocusable());
    EXPECT_EQ(button->label(), nullptr);
    // The width in pixels is the texture's width times the share of it that one frame takes, not
    // the width of the whole strip.
    EXPECT_FLOAT_EQ(button->getWidth(), float(look->mTextureWidth) * look->frame(0).du);
    EXPECT_GT(button->getWidth(), 0.0f);
    EXPECT_EQ(button->mTransform.mTranslation[0], 242.0f);
    EXPECT_EQ(button->mHAnchor, 2);
    // Entering sends 1000, the third value of the button's description; the press and release that
    // follow send 1005, the second.
    button->enter(0, 0);
    button->press(0, 0);
    button->release(0, 0);
    EXPECT_EQ(listener.ids, (std::vector<int32_t>{1000, 1005})) << "hover, then click";

    // The fifth number after the four colour parts is the blend mode, and the last argument is the
    // letter spacing, which may be negative to draw letters closer.
    std::unique_ptr<IxoStringEntity> label =
        setup.factory.makeLabel("LOADING ...", 1042, {1, 0.5f, 0.25f, 0.75f, 1}, {238, 40, 2, 16}, -2);
    EXPECT_STREQ(label->text()->getText(), "LOADING ...");
    EXPECT_EQ(label->font()->currentTexture(), setup.factory.texture(1042));
    EXPECT_EQ(label->font()->mBlendMode, 1);
    EXPECT_FLOAT_EQ(label->font()->mG, 0.5f);
    EXPECT_FLOAT_EQ(label->font()->mA, 0.75f);
    EXPECT_FLOAT_EQ(label->mLetterSpacing, -2.0f);
    EXPECT_GT(label->getWidth(), 0.0f);
    EXPECT_EQ(label->lineCount(), 1);

    // A text object the caller keeps is shared: edited in place, the label shows the change.
    IxoString*                       shared = new IxoString("AB", 16);
    std::unique_ptr<IxoStringEntity> named =
        setup.factory.makeLabel(shared, 1042, kZorIZPlain, {0, 0, 1, 32}, 0);
    const float two = named->getWidth();
    shared->setText("ABAB");
    // Changing the shared text does not by itself measure the label again; relayout does, so it
    // comes before the width is read.
    named->relayout();
    EXPECT_GT(named->getWidth(), two);
    // The label is destroyed while the string still exists, and the string is deleted after it;
    // the other order would leave the label with a dangling pointer.
    named.reset();
    EXPECT_STREQ(shared->getText(), "ABAB") << "the caller's reference keeps it";
    delete shared;

    const char*                      text = "THIS GAME HAS INSTANT-DROP PLOMIRINOS, SO THINK FAST! 20 LEVELS";
    std::unique_ptr<IxoStringEntity> box =
        setup.factory.makeTextBox(text, 1042, kZorIZPlain, {10, 300, 1, 8}, {-1, 4, 150});
    EXPECT_GT(box->lineCount(), 1);
    // The box reports the width it was given, 150, not that of its longest line; the text is too
    // long for it and wraps.
    EXPECT_FLOAT_EQ(box->getWidth(), 150.0f);
    EXPECT_FLOAT_EQ(box->mLineSpacing, 4.0f);
    EXPECT_EQ(box->mVAnchor, 8);

    // The entity keeps the address of this variable, not its value, so the variable has to outlive
    // it.
    int32_t                          score = 12345;
    std::unique_ptr<IxoNumberEntity> number =
        setup.factory.makeNumber(&score, 1040, kZorIZPlain, {352, 466, 4, 32});
    // The text follows the number during an update, so one must run before the text is read, here
    // and again after the score changes.
    number->updateRecursive(0.016f);
    EXPECT_STREQ(number->text()->getText(), "12345");
    const float wide = number->getWidth();
    score            = 7;
    number->updateRecursive(0.016f);
    EXPECT_STREQ(number->text()->getText(), "7");
    EXPECT_LT(number->getWidth(), wide);
    EXPECT_FLOAT_EQ(number->mLetterSpacing, 0.0f);
}

// Without their files the widgets still work and measure 0.
TEST(ZorIZFactory, ButtonsAndTextsWithoutTheirFiles)
{
    FactorySetup                     setup(FactorySetup::kNoFiles);
    CommandLog                       listener;
    std::unique_ptr<IxoButtonEntity> button =
        setup.factory.makeButton({1100, 8000, 1000, nullptr, 1042, 3, 0}, &listener, {0, 0, 1, 32});
    EXPECT_EQ(button->getWidth(), 0.0f);
    // There is no enter before this press, so the hover command 1000 is missing from the list and
    // 8000 stands alone.
    button->press(0, 0);
    button->release(0, 0);
    EXPECT_EQ(listener.ids, (std::vector<int32_t>{8000}));
    int32_t                          value = 5;
    std::unique_ptr<IxoNumberEntity> number =
        setup.factory.makeNumber(&value, 1040, kZorIZPlain, {0, 0, 1, 32});
    number->updateRecursive(0.016f);
    EXPECT_EQ(number->getWidth(), 0.0f);
    EXPECT_EQ(setup.factory.makeLabel("GAME MODE", 1042, kZorIZPlain, {0, 0, 2, 32}, -1)->getWidth(), 0.0f);
    // Even a null text in a font id outside the table counts as one line, not zero.
    EXPECT_EQ(
        setup.factory
            .makeTextBox(static_cast<const char*>(nullptr), 9999, kZorIZPlain, {0, 0, 1, 32}, {-1, 0, 100})
            ->lineCount(),
        1);
}

// A replay holder finds the built-in recorded games through the game factory its host names.
TEST(ZorIZFactory, TheBuiltInRecordedGamesComeFromTheGamesFactory)
{
    // The built-in records are shared by all profiles, so they are cleared before the test, to
    // make it load them itself, and again after it, so later tests do not find them.
    ZorIZProfile::resetBuiltInRecords();
    FactorySetup       setup;
    PloFakeProfileHost host;
    host.gameFactoryObject = &setup.factory;
    ZorIZProfile holder(0, &host);
    for (int32_t mode = 0; mode < 4; ++mode) {
        // Clearing the list makes entry 0 the request of this mode and not that of the mode
        // before.
        setup.os.serviceCalls().clear();
        holder.downloadBest(mode, 3, nullptr);
        ASSERT_EQ(setup.os.serviceCalls().size(), 1u);
        // The server's answer is made a failure, which sends the holder to the built-in recorded
        // game instead.
        setup.os.serviceCalls()[0].game->status = kIxoOSAnswerFailure;
        holder.onServerAnswer(kZorIZRequestBestGame);
        ASSERT_NE(holder.watchedRecord(), nullptr) << mode;
        EXPECT_EQ(holder.currentMode(), mode);
        // The holder picks from the second group of four recorded games, one per mode: mode 2
        // takes the seventh, at offset 6.
        EXPECT_NE(setup.manager.findResource(ZorIZFactory::kFirstRecordedGame + 4 + mode), nullptr);
    }
    ZorIZProfile::resetBuiltInRecords();
}

// With the game's own files the splash screen's loading takes as many frames; what a preloaded
// resource still lacks then is completed when a screen first asks for it.
TEST(ZorIZFactory, LoadingTheGamesFilesEndsAtTheSameCall)
{
    FactorySetup setup;
    // The loop counts just the false answers, so starting at 1 adds the final true one: 161 + 1 =
    // 162.
    int          calls = 1;
    while (!setup.factory.loadStep())
        ++calls;
    EXPECT_EQ(calls, 162);
    int notYetLoaded = 0;
    for (int32_t k = 0; k < ZorIZFactory::kPreloadCount; ++k) {
        const int32_t id       = ZorIZFactory::preloadIds()[k];
        IxoResource*  resource = setup.manager.findResource(id);
        ASSERT_NE(resource, nullptr) << id;
        // This must come before getProduct, which completes the loading and would make the
        // resource look loaded from the start.
        notYetLoaded += !resource->loaded();
        EXPECT_NE(setup.factory.getProduct(id), nullptr) << id;
    }
    EXPECT_GT(notYetLoaded, 0) << "the list is passed before everything on it is loaded";
}
