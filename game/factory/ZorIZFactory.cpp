// ZorIZFactory: the resource table, the sound, music and preload loading steps, the sessions.
#include "game/factory/ZorIZFactory.h"

#include "engine/core/IxoDebug.h"
#include "engine/core/IxoOS.h"
#include "engine/core/IxoResourceMgr.h"
#include "engine/core/IxoString.h"
#include "engine/render/IxoBMPTexture.h"
#include "engine/resource/IxoBMPTextureResource.h"
#include "engine/resource/IxoFileResource.h"
#include "game/profile/ZorIZProfile.h"
#include "game/session/ZorIZGameMode.h"
#include "game/session/ZorIZGameSession.h"

#include <climits>

namespace {

// The rule files (1000..1003: challenge, sprint, master, marathon) and the built-in recorded
// games (1004..1011).
constexpr const char* kDataFiles[] = {
    zorizRuleSetName(kZorIZModeChallenge),
    zorizRuleSetName(kZorIZModeSprint),
    zorizRuleSetName(kZorIZModeMaster),
    zorizRuleSetName(kZorIZModeMarathon),
    "pv00.qvr",
    "pv01.qvr",
    "pv02.qvr",
    "pv03.qvr",
    "pv30.qvr",
    "pv31.qvr",
    "pv32.qvr",
    "pv33.qvr",
};

// Every image and the file it is made from (the next id, but for the four menu tabs).
const ZorIZFactory::ImageEntry kImages[] = {
    {1014, "3-2-1.gvr"},
    {1016, "07.02.06_mino-07.gvr"},
    {1018, "07.02.14_mino-07_LOCK.gvr"},
    {1020, "minos-locking.gvr"},
    {1022, "fx-lineFlash.gvr"},
    {1024, "07.02.06_mino-07_tra#639BF5.gvr"},
    {1026, "bkg-01.gvr"},
    {1028, "matrix-03.gvr"},
    {1030, "logo.gvr"},
    {1032, "load_logoFull.gvr"},
    {1034, "wave-01.gvr"},
    {1036, "wave-02.gvr"},
    {1038, "wave-03.gvr"},
    {1040, "24pt_SpaceageLightAlpha_fixedW#.gvr"},
    {1042, "10pt_MyriadPro_SB_u&lc.gvr"},
    {1044, "16pt_myriadPro_Black_u&lc.gvr"},
    {1046, "timeFrame-01.gvr"},
    {1048, "timeBar-01.gvr"},
    {1050, "fx-01_200px.gvr"},
    {1052, "spin-02.gvr"},
    {1054, "echo-t-150px.gvr"},
    {1056, "echo-j-150px.gvr"},
    {1058, "echo-l-150px.gvr"},
    {1060, "echo-s-150px.gvr"},
    {1062, "echo-z-150px.gvr"},
    {1064, "echo-i-150px_rot90.gvr"},
    {1066, "echo-o-150px.gvr"},
    {1068, "minus_btn.gvr"},
    {1070, "plus_btn.gvr"},
    {1072, "keySetButton.gvr"},
    {1074, "tabButton.gvr"},
    {1076, "07.03.20_btn_exit.gvr"},
    {1078, "07.03.20_btn_help.gvr"},
    {1080, "07.03.20_btn_logIn.gvr"},
    {1082, "logout_btn.gvr"},
    {1084, "07.04.05_btn_options.gvr"},
    {1086, "07.03.20_btn_leaderBoard.gvr"},
    {1088, "defaultSound_btn.gvr"},
    {1090, "defaultKeys_btn.gvr"},
    {1092, "cancel_btn.gvr"},
    {1096, "07.04.05_btn_endGame.gvr"},
    {1098, "07.04.05_btn_restart.gvr"},
    {1100, "07.04.05_btn_resume.gvr"},
    {1102, "later_btn.gvr"},
    {1104, "download_btn.gvr"},
    {1106, "07.05.21_btn_personal.gvr"},
    {1108, "07.05.21_btn_personalgray.gvr"},
    {1110, "07.05.21_btn_today.gvr"},
    {1112, "07.05.21_btn_7days.gvr"},
    {1114, "07.05.21_btn_30days.gvr"},
    {1116, "07.05.21_btn_allTime.gvr"},
    {1118, "07.04.05_btn_ok.gvr"},
    {1120, "07.05.21_btn_watch.gvr"},
    {1122, "07.03.20_btn_play.gvr"},
    {1124, "icon_moveLeft_btn.gvr"},
    {1126, "icon_moveRight_btn.gvr"},
    {1128, "icon_rotLeft_btn.gvr"},
    {1130, "icon_rotRight_btn.gvr"},
    {1132, "icon_hardDrop_btn.gvr"},
    {1134, "icon_softDrop_btn.gvr"},
    {1136, "icon_pause_btn.gvr"},
    {1138, "icon_hide_btn.gvr"},
    {1140, "icon_hold_btn.gvr"},
    {1142, "icon_song1_btn.gvr"},
    {1144, "icon_song2_btn.gvr"},
    {1146, "icon_song3_btn.gvr"},
    {1148, "icon_marathon_btn.gvr"},
    {1150, "icon_challenge_btn.gvr"},
    {1152, "icon_sprint_btn.gvr"},
    {1154, "icon_master_btn.gvr"},
    {1156, "icon_challenge_gray_btn.gvr"},
    {1158, "icon_sprint_gray_btn.gvr"},
    {1160, "icon_master_gray_btn.gvr"},
    {1162, "icon_gameMode.gvr"},
    {1164, "icon_music.gvr"},
    {1166, "icon_sound.gvr"},
    {1168, "icon_keys.gvr"},
    {1170, "07.03.20_vekt_menuPlain.gvr"},
    {1172, "07.03.20_vekt_menuTab01.gvr"},
    {1173, "07.03.20_vekt_menuTab02.gvr"},
    {1174, "07.03.20_vekt_menuTab03.gvr"},
    {1175, "07.03.20_vekt_menuTab04.gvr"},
    {1180, "volumeLevel.gvr"},
    {1182, "volumeSlider.gvr"},
    {1184, "reward-01-128.gvr"},
    {1186, "ghost-t-03.gvr"},
    {1188, "ghost-j-03.gvr"},
    {1190, "ghost-l-03.gvr"},
    {1192, "ghost-s-03.gvr"},
    {1194, "ghost-z-03.gvr"},
    {1196, "ghost-i-03.gvr"},
    {1198, "ghost-o-03.gvr"},
    {1200, "out-t-3px.gvr"},
    {1202, "out-j-3px.gvr"},
    {1204, "out-l-3px.gvr"},
    {1206, "out-s-3px.gvr"},
    {1208, "out-z-3px.gvr"},
    {1210, "out-i-3px.gvr"},
    {1212, "out-o-3px.gvr"},
};

// The four menu tab images 1172..1175 are made from the files 1176..1179.
constexpr int32_t kFirstTab     = 1172;
// The tabs have consecutive ids, so the usual rule of id plus one would give 1173, itself an
// image, as the file of 1172. That is why they need a file range of their own.
constexpr int32_t kLastTab      = 1175;
constexpr int32_t kFirstTabFile = 1176;

// The position in this table is the sound's id, which loadNextSound also passes to the platform.
// The null entry holds id 15 open so that the names after it keep their numbers; removing it would
// shift them all.
const char* const kSounds[ZorIZFactory::kSoundCount] = {
    "SFX_Splash.wav", // loaded by the splash screen
    "SFX_ButtonHover.wav",
    "SFX_ButtonUp.wav",
    "SFX_GameStart.wav",
    "SFX_GameOver.wav",
    "SFX_LevelUp.wav",
    "SFX_PieceMoveLR.wav",
    "SFX_PieceTouchLR.wav",
    "SFX_PieceRotateLR.wav",
    "SFX_PieceRotateFail.wav",
    "SFX_PieceHold.wav",
    "SFX_PieceSoftDrop.wav",
    "SFX_PieceHardDrop.wav",
    "SFX_PieceTouchDown.wav",
    "SFX_PieceLockdown.wav",
    nullptr,
    "SFX_SpecialLineClearSingle.wav",
    "SFX_SpecialLineClearDouble.wav",
    "SFX_SpecialLineClearTriple.wav",
    "SFX_SpecialPlomir.wav",
    "SFX_SpecialTSpin.wav",
    "SFX_SpecialTSpinSingle.wav",
    "SFX_SpecialTSpinDouble.wav",
    "SFX_SpecialTSpinTriple.wav",
    "VO_B2BPLOMR.wav",
    "VO_B2BTSPIN.wav",
    "SFX_SpecialCombo.wav",
    "VO_01TIC.wav",
    "VO_02TIC.wav",
    "VO_03TIC.wav",
    "VO_04TIC.wav",
    "VO_05TIC.wav",
    "VO_06TIC.wav",
    "VO_07TIC.wav",
    "VO_08TIC.wav",
    "VO_09TIC.wav",
    "VO_10TIC.wav",
    "VO_20sec.wav",
    "VO_30sec.wav",
    "VO_COUNTDWN.wav",
    "VO_EXLNT.wav",
    "VO_RECTIME.wav",
    "VO_AMAZING.wav",
    "VO_BRILLIANT.wav",
    "VO_FANTSTC.wav",
    "VO_VRYGOOD.wav",
    "VO_WOW.wav",
    "VO_WONDRFL.wav",
    "VO_THTGREAT.wav",
    "VO_TIME.wav",
};

// The three selectable tracks, then the button sound played at the music volume when the
// player changes it.
const char* const kMusic[ZorIZFactory::kMusicCount] = {
    "Music_Lantern.m4a",
    "Music_ZigZag.m4a",
    "Music_LanternDream.m4a",
    "SFX_ButtonUp.wav",
};

// The rule files and recorded games come first, then the images. Four entries of kImages are left
// out: 1120, 1156, 1158 and 1160. The images' file ids are not listed either; newResource gives
// each texture resource the id of its file.
const int32_t kPreload[ZorIZFactory::kPreloadCount] = {
    1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1014, 1016, 1018, 1020,
    1022, 1024, 1026, 1028, 1030, 1032, 1034, 1036, 1038, 1040, 1042, 1044, 1046, 1048, 1050, 1052,
    1054, 1056, 1058, 1060, 1062, 1064, 1066, 1068, 1070, 1072, 1074, 1076, 1078, 1080, 1082, 1084,
    1086, 1088, 1090, 1092, 1096, 1098, 1100, 1102, 1104, 1106, 1108, 1110, 1112, 1114, 1116, 1118,
    1122, 1124, 1126, 1128, 1130, 1132, 1134, 1136, 1138, 1140, 1142, 1144, 1146, 1148, 1150, 1152,
    1154, 1162, 1164, 1166, 1168, 1170, 1172, 1173, 1174, 1175, 1180, 1182, 1184, 1186, 1188, 1190,
    1192, 1194, 1196, 1198, 1200, 1202, 1204, 1206, 1208, 1210, 1212,
};

// What one mode needs to start a session: the id of its rule file and two indices that createGame
// passes on with it.
struct ModeRules {
    int32_t ruleId;
    int32_t linesIndex;
    int32_t rateIndex;
};
// Rows are indexed by mode number, so their order matters. It is not the order of the rule files:
// mode 0 is marathon, whose file comes fourth in kDataFiles, so the rule id cannot be worked out
// from the mode.
const ModeRules kModeRules[ZorIZFactory::kModeCount] = {
    {ZorIZFactory::kRulesMarathon, 20, 21},
    {ZorIZFactory::kRulesChallenge, 20, 21},
    {ZorIZFactory::kRulesSprint, 20, 20},
    {ZorIZFactory::kRulesMaster, 20, 20},
};

// A counter step that stops at the top of its range instead of wrapping.
int32_t nextStep(int32_t* counter)
{
    // Returns the value from before the step, so a counter starting at 0 yields 0, 1, 2 and so on.
    // The loaders go on counting after their work is done, and stopping at INT_MAX avoids signed
    // overflow and keeps finished steps from coming round again.
    const int32_t n = *counter;
    if (n < INT_MAX)
        ++*counter;
    return n;
}

} // namespace

// Does not own the factory. The constructor sets it, the destructor clears it, and it is null
// outside that span.
ZorIZFactory* ZorIZFactory::cInstance = nullptr;

ZorIZFactory::ZorIZFactory(IxoResourceMgr* manager)
    : IxoFactory(manager), mPreloadIds(kPreload, kPreloadCount)
{
    // The pointer is taken over even if the assertion lets execution continue, so the newest
    // factory is the one found through cInstance.
    IxoDebug_assert(cInstance == nullptr, "ZorIZFactory( ): Already instantiated!");
    cInstance = this;
}

ZorIZFactory::~ZorIZFactory()
{
    // Clears the pointer only if it still names this factory; destroying an older one must not
    // hide a newer one that has replaced it.
    if (cInstance == this)
        cInstance = nullptr;
}

// Nothing is built through this hook; newResource makes the resources from their ids.
IxoObject* ZorIZFactory::buildResource(int32_t /*id*/)
{
    return nullptr;
}

// Resources of this game are found by number only, so a lookup by name yields none.
IxoResource* ZorIZFactory::newResourceByName(const char* /*name*/)
{
    return nullptr;
}

int32_t ZorIZFactory::hook11(int32_t /*value*/)
{
    return 0;
}

// ---- the tables ----

const ZorIZFactory::ImageEntry* ZorIZFactory::images(int32_t* count)
{
    // The count is optional; a caller that wants only the table may pass null.
    if (count != nullptr)
        *count = int32_t(sizeof kImages / sizeof kImages[0]);
    return kImages;
}

// Null for an id that is not an image, which includes the ids of the image files: 1026 is found,
// its file 1027 is not. newResource and isStrip both rely on that null.
const ZorIZFactory::ImageEntry* ZorIZFactory::imageEntry(int32_t id)
{
    for (const ImageEntry& image : kImages)
        if (image.id == id)
            return &image;
    return nullptr;
}

// For example, 1026 gives 1027, while tab 1174 gives 1176 + 1174 - 1172 = 1178. The id is not
// checked against kImages, so an id that is no image still gets a number back.
int32_t ZorIZFactory::fileIdOf(int32_t imageId)
{
    if (imageId >= kFirstTab && imageId <= kLastTab)
        return kFirstTabFile + imageId - kFirstTab;
    return imageId + 1;
}

// The reverse of fileIdOf, found by trying every image, so the two cannot drift apart when the
// numbering changes. 1178 leads back to 1174; 1173 finds nothing, because it is an image and not a
// file.
const ZorIZFactory::ImageEntry* ZorIZFactory::imageOfFile(int32_t fileId)
{
    for (const ImageEntry& image : kImages)
        if (fileIdOf(image.id) == fileId)
            return &image;
    return nullptr;
}

// Fonts, buttons, icons and sprite strips carry a marker row that cuts them into frames.
bool ZorIZFactory::isStrip(int32_t imageId)
{
    switch (imageId) {
    case 1014:
    case 1022:
    case 1040:
    case 1042:
    case 1044:
    case 1050:
    case 1184:
        return true;
    default:
        // Within this range the strips are the even ids that have an entry in kImages. The table
        // check matters for 1094, which is even and in range but has no image.
        return imageId >= 1054 && imageId <= 1160 && imageId % 2 == 0 && imageEntry(imageId) != nullptr;
    }
}

// The scrolling waves repeat mirrored; everything else clamps.
bool ZorIZFactory::isWrapped(int32_t imageId)
{
    return imageId == 1034 || imageId == 1036 || imageId == 1038;
}

// These images are not in isStrip: their frames come from the even grid that newResource sets, not
// from a marker row. An id belongs in one of the two lists, not both.
bool ZorIZFactory::isMinoImage(int32_t imageId)
{
    return imageId == 1016 || imageId == 1018 || imageId == 1020 || imageId == 1024;
}

const char* ZorIZFactory::dataFileName(int32_t id)
{
    // The range check guards the array index, and the null it returns tells newResource to try the
    // image ids next. With the first id at 1000, 1005 is entry 5, "pv01.qvr".
    if (id < kFirstId || id > kLastRecordedGame)
        return nullptr;
    return kDataFiles[id - kFirstId];
}

const char* ZorIZFactory::soundFile(int32_t id)
{
    // Null has two meanings here: an id outside the table, or the gap at 15 inside it.
    return id >= 0 && id < kSoundCount ? kSounds[id] : nullptr;
}

const char* ZorIZFactory::musicFile(int32_t id)
{
    return id >= 0 && id < kMusicCount ? kMusic[id] : nullptr;
}

// The array holds kPreloadCount ids and has no end marker, so a reader has to use that count.
const int32_t* ZorIZFactory::preloadIds()
{
    return kPreload;
}

bool ZorIZFactory::modeRules(int32_t mode, int32_t* ruleId, int32_t* linesIndex, int32_t* rateIndex)
{
    // On an unknown mode the three outputs are left as they were. On success they are written
    // without a null check, so the caller must pass three valid pointers.
    if (mode < 0 || mode >= kModeCount)
        return false;
    *ruleId     = kModeRules[mode].ruleId;
    *linesIndex = kModeRules[mode].linesIndex;
    *rateIndex  = kModeRules[mode].rateIndex;
    return true;
}

// ---- resources ----

IxoResource* ZorIZFactory::newResource(int32_t id)
{
    // The kinds are tried in turn: data file, image file, image. Asking for 1027 gives the plain
    // file "bkg-01.gvr", while 1026 gives a texture resource that is told to use file 1027.
    if (const char* file = dataFileName(id))
        return new IxoFileResource(id, nullptr, new IxoString(file, 0), manager());
    if (const ImageEntry* image = imageOfFile(id))
        return new IxoFileResource(id, nullptr, new IxoString(image->file, 0), manager());
    const ImageEntry* image = imageEntry(id);
    // Reached only by ids in none of the tables, such as 1012. If the assertion returns, the
    // caller gets null.
    if (image == nullptr) {
        IxoDebug_assert(false, "IxoResourceMgr_newResource( ): unhandled resource");
        return nullptr;
    }
    auto* resource =
        new IxoBMPTextureResource(id, nullptr, isStrip(id), isWrapped(id), fileIdOf(id), manager());
    // The grid is set on the texture itself, so the image has to be loaded here and now; the other
    // images are returned without waiting. If there is no texture after loading, the grid is
    // skipped and the resource is still returned.
    if (isMinoImage(id)) {
        // One frame per piece colour: equal parts of the used width.
        resource->loadBlocking();
        if (resource->texture() != nullptr)
            resource->texture()->setFrameGrid(kMinoColumns, 1, 1, 0.0f);
    }
    return resource;
}

// ---- loading ----

bool ZorIZFactory::loadNextSound()
{
    // Each call deals with one id and returns false while more may follow. The splash sound's step
    // is used up without loading anything, and so is that of the null entry.
    const int32_t n = nextStep(&mSoundCounter);
    if (n == kSplashSound)
        return false;
    if (n < kSoundCount) {
        if (kSounds[n] != nullptr && IxoOS::cInstance != nullptr)
            IxoOS::cInstance->IxoOSApp_audioLoadSound(n, kSounds[n]);
        return false;
    }
    // The counter passes kSoundCount once, so the volume is applied a single time, after the last
    // sound was requested. Later calls just return true.
    if (n == kSoundCount && mOwnProfile != nullptr)
        mOwnProfile->applyEffectsVolume();
    return true;
}

bool ZorIZFactory::loadNextMusic()
{
    // Works like loadNextSound, but with no skipped ids. With the four names in kMusic, the first
    // four calls load and return false, and the fifth applies the music volume and returns true.
    const int32_t n = nextStep(&mMusicCounter);
    if (n < kMusicCount) {
        if (IxoOS::cInstance != nullptr)
            IxoOS::cInstance->IxoOSApp_audioLoadMusic(n, kMusic[n]);
        return false;
    }
    if (n == kMusicCount && mOwnProfile != nullptr)
        mOwnProfile->applyMusicVolume();
    return true;
}

bool ZorIZFactory::loadStep()
{
    // Sounds come first, then music, then the preload list, with at most one load request for a
    // sound or a track per call. Both loaders are asked again on every later call and must keep
    // answering true, or the preload stage would stall. The call that finishes one stage goes
    // straight on to the next.
    if (!loadNextSound())
        return false;
    if (!loadNextMusic())
        return false;
    // The position moves by one per call and is not compared with kPreloadCount here; the
    // manager's answer decides when loading is over. Without a manager there is nothing to
    // preload, and the step reports done.
    const int32_t position = nextStep(&mPreloadPosition);
    return manager() == nullptr || manager()->loadIdDependencies(&mPreloadIds, position);
}

// ---- sessions ----

std::unique_ptr<ZorIZGameSession> ZorIZFactory::createGame(int32_t mode, IxoHandler* screen,
                                                           ZorIZProfile* profile)
{
    // An unknown mode is turned away before anything is loaded, and the caller must be ready for a
    // null session.
    int32_t ruleId = 0, linesIndex = 0, rateIndex = 0;
    if (!modeRules(mode, &ruleId, &linesIndex, &rateIndex))
        return nullptr;
    // Waits for the rule file, so the session does not start with a load still running. Without a
    // manager the rules are null and the session is made all the same.
    IxoResource* rules = manager() != nullptr ? manager()->loadResourceBlocking(ruleId) : nullptr;
    // The file name is looked up from the same rule id as the resource, so the two always belong
    // to the same mode.
    const ZorIZGameSession::Rules modeRuleSet{rules, dataFileName(ruleId), linesIndex, rateIndex};
    // The caller owns the session; the factory, screen and profile are handed to it as plain
    // pointers.
    return std::make_unique<ZorIZGameSession>(mode, modeRuleSet, this, screen, profile);
}
