// ZorIZFactory: the game's resources by number, its sound and music lists, sessions and builders.
#pragma once

#include "engine/core/IxoArray.h"
#include "engine/core/IxoFactory.h"
#include "game/factory/ZorIZLook.h"

#include <cstdint>
#include <memory>

class IxoButtonEntity;
class IxoFramesEntity;
class IxoHandler;
class IxoNumberEntity;
class IxoQuadEntity;
class IxoString;
class IxoStringEntity;
class IxoTexture;
class IxoTextureState;
class ZorIZGameSession;
class ZorIZProfile;

// One factory for the program's life. It makes every resource of the game on demand (rule
// files, recorded games, images with their files), loads the sound effects, the music and the
// preload list one entry per loading step, makes the session of a mode and builds the
// entities of the screens from resource ids.
//
// A missing file still loads, as an empty resource: its image is the empty texture, and every
// builder then gives an entity that draws nothing and measures 0.
//
// The class is spread over two files:
//   ZorIZFactory.cpp          the resource table, the loading steps and the sessions
//   ZorIZFactoryBuilders.cpp  the entity builders
class ZorIZFactory : public IxoFactory {
public:
    // The resource ids.
    static constexpr int32_t kFirstId           = 1000;
    static constexpr int32_t kLastId            = 1213;
    static constexpr int32_t kRulesChallenge    = 1000;
    static constexpr int32_t kRulesSprint       = 1001;
    static constexpr int32_t kRulesMaster       = 1002;
    static constexpr int32_t kRulesMarathon     = 1003;
    static constexpr int32_t kFirstRecordedGame = 1004; // 1004..1011
    static constexpr int32_t kLastRecordedGame  = 1011;
    // The mino images, each loaded at once and cut into one frame per piece colour.
    static constexpr int32_t kMinoColumns = 8;
    // Sounds 0..49 (0 is the splash sound, which the splash screen loads; 15 has no file),
    // music 0..3.
    static constexpr int32_t kSplashSound  = 0;
    static constexpr int32_t kSoundCount   = 50;
    static constexpr int32_t kMusicCount   = 4;
    static constexpr int32_t kPreloadCount = 107;
    static constexpr int32_t kModeCount    = 4;

    // One image of the table: its file and how the texture is made.
    struct ImageEntry {
        int32_t     id;
        const char* file;
    };

    // The singleton; a second factory is reported and replaces the first.
    static ZorIZFactory* cInstance;

    explicit ZorIZFactory(IxoResourceMgr* manager);
    ~ZorIZFactory() override;

    IxoObject*   buildResource(int32_t id) override; // null
    IxoResource* newResource(int32_t id) override;
    IxoResource* newResourceByName(const char* name) override; // null
    int32_t      hook11(int32_t value) override;               // 0

    // The profile whose volume steps the loading applies (the player's own); not owned.
    void setOwnProfile(ZorIZProfile* profile) { mOwnProfile = profile; }

    // One loading step per frame: the next sound, else the next music entry, else one step on
    // the next resource of the preload list that is not loaded. True once everything from the
    // list's position on is loaded, and from then on.
    bool loadStep();
    bool loadNextSound();
    bool loadNextMusic();

    // The session of a mode (0..3) over its rule file, or null for another mode. A rule file
    // that is missing or broken gives a session that refuses to start.
    std::unique_ptr<ZorIZGameSession> createGame(int32_t mode, IxoHandler* screen, ZorIZProfile* profile);

    // ---- builders: a new entity at its place, for the caller to add to a parent ----
    // A texture id is loaded to the end and uploaded.
    std::unique_ptr<IxoQuadEntity>   makeFrame(const ZorIZLook& look, const ZorIZPlace& place, float width,
                                               float height);
    std::unique_ptr<IxoQuadEntity>   makeImage(int32_t textureId, const ZorIZLook& look,
                                               const ZorIZPlace& place);
    std::unique_ptr<IxoFramesEntity> makeFadingAnimation(const ZorIZStrip& strip, const ZorIZLook& look,
                                                         const ZorIZPlace& place);
    std::unique_ptr<IxoFramesEntity> makeFrameAnimation(const ZorIZStrip& strip, const ZorIZLook& look,
                                                        const ZorIZPlace& place);

    // A button of its own look, not focusable; the listener is told the click and hover ids.
    std::unique_ptr<IxoButtonEntity> makeButton(const ZorIZButton& button, IxoObject* listener,
                                                const ZorIZPlace& place);
    // One line of text in a font of its own look. The entity holds the text object with a
    // reference (a new one is handed over with dropInitialRef); the text form makes one.
    std::unique_ptr<IxoStringEntity> makeLabel(IxoString* text, int32_t fontId, const ZorIZLook& look,
                                               const ZorIZPlace& place, int32_t letterSpacing);
    std::unique_ptr<IxoStringEntity> makeLabel(const char* text, int32_t fontId, const ZorIZLook& look,
                                               const ZorIZPlace& place, int32_t letterSpacing);
    // Text wrapped in a box.
    std::unique_ptr<IxoStringEntity> makeTextBox(IxoString* text, int32_t fontId, const ZorIZLook& look,
                                                 const ZorIZPlace& place, const ZorIZTextBox& box);
    std::unique_ptr<IxoStringEntity> makeTextBox(const char* text, int32_t fontId, const ZorIZLook& look,
                                                 const ZorIZPlace& place, const ZorIZTextBox& box);
    // The value is printed at every update; it must outlive the entity.
    std::unique_ptr<IxoNumberEntity> makeNumber(const int32_t* value, int32_t fontId, const ZorIZLook& look,
                                                const ZorIZPlace& place);

    // The texture of an image id, uploaded; null for an id that is not an image.
    IxoTexture* texture(int32_t id);
    // The images without which no text can be read and the menu can be neither played nor left:
    // the three fonts, the play and the exit buttons. The file of the first one that holds no
    // image, or null when all of them do.
    static constexpr int32_t kEssentialImages[] = {1040, 1042, 1044, 1122, 1076};
    const char*              missingEssentialImage();

    // ---- the tables ----
    static const ImageEntry* imageEntry(int32_t id);
    static const ImageEntry* images(int32_t* count);
    // The image a file id belongs to, or null.
    static const ImageEntry* imageOfFile(int32_t fileId);
    static int32_t           fileIdOf(int32_t imageId);
    static bool              isStrip(int32_t imageId);
    static bool              isWrapped(int32_t imageId);
    static bool              isMinoImage(int32_t imageId);
    // The file name of a rule file or recorded game id (1000..1011), or null.
    static const char* dataFileName(int32_t id);
    // The file of a sound (null for 15 and outside 0..49) and of a music entry (0..3).
    static const char*    soundFile(int32_t id);
    static const char*    musicFile(int32_t id);
    static const int32_t* preloadIds();
    // The rule resource of a mode and its two playfield d-entries; false outside 0..3.
    static bool modeRules(int32_t mode, int32_t* ruleId, int32_t* linesIndex, int32_t* rateIndex);

    int32_t soundCounter() const { return mSoundCounter; }
    int32_t musicCounter() const { return mMusicCounter; }
    int32_t preloadPosition() const { return mPreloadPosition; }

private:
    // A texture state of the image (untextured for an id that is not one), handed over.
    IxoTextureState*                 stateOf(int32_t textureId, const ZorIZLook& look);
    std::unique_ptr<IxoFramesEntity> makeFrames(int32_t textureId, const ZorIZLook& look,
                                                const ZorIZPlace& place);

    IxoArray<int32_t> mPreloadIds;
    ZorIZProfile*     mOwnProfile = nullptr;
    // The loading steps only grow (and stop at the top of the range): loading happens once.
    int32_t mSoundCounter    = 0;
    int32_t mMusicCounter    = 0;
    int32_t mPreloadPosition = 0;
};
