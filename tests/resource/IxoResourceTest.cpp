// Resources: creation on demand, step counts, dependencies, packed files and every failure path.
#include "engine/core/IxoResource.h"
#include "engine/core/IxoFactory.h"
#include "engine/core/IxoResourceMgr.h"
#include "engine/resource/IxoFileData.h"
#include "engine/resource/IxoFileResource.h"
#include "tests/support/PloDebugCapture.h"
#include "tests/support/PloFakeOS.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// The cast is unchecked, so the product must come from a file resource; a JoinResource makes an
// IxoString and must not be passed here. The bytes are copied, so the result stays valid after the
// buffer is released.
Bytes bytesOf(IxoObject* product)
{
    auto*            data   = static_cast<IxoFileData*>(product);
    const IxoBuffer& buffer = data->buffer();
    return buffer.empty() ? Bytes{} : Bytes(buffer.data(), buffer.data() + buffer.size());
}

// Stands in for a texture: needs other resources loaded, then builds one product from them
// (the concatenated bytes of its dependencies), which it owns.
class JoinResource : public IxoResource {
public:
    // The ids are kept twice: the array tells the base class what to load first, and mIds lets
    // build() walk the same ids in the same order.
    JoinResource(int32_t id, const std::vector<int32_t>& ids, IxoResourceMgr* manager)
        : IxoResource(id, nullptr, kTypeBMPTexture, manager)
    {
        setIdDependencies(new IxoArray<int32_t>(ids.data(), static_cast<int32_t>(ids.size())));
        mIds = ids;
    }
    // The product belongs to the resource, so a pointer taken from product() must not be used
    // after the resource is deleted.
    ~JoinResource() override { delete mMade; }

    // Joins the dependencies' bytes in the order of mIds, so ids 1000 and 1001 give "Hello" + "!?"
    // = "Hello!?". One missing product ends the build with null and leaves mMade unset.
    IxoObject* build() override
    {
        ++builds;
        std::string joined;
        for (int32_t id : mIds) {
            IxoObject* product = getDependencyProduct(id);
            if (product == nullptr)
                return nullptr;
            for (uint8_t byte : bytesOf(product))
                joined += static_cast<char>(byte);
        }
        mMade = new IxoString(joined.c_str(), 0);
        return mMade;
    }

    // Counted so that a test can show the build runs once, however many calls the load takes.
    int builds = 0;

private:
    std::vector<int32_t> mIds;
    IxoString*           mMade = nullptr;
};

class TestFactory : public IxoFactory {
public:
    explicit TestFactory(IxoResourceMgr* manager) : IxoFactory(manager) {}

    IxoResource* newResource(int32_t id) override
    {
        // Recorded before the lookup, so the list shows the order of requests and also holds ids
        // for which null is answered.
        created.push_back(id);
        if (auto file = files.find(id); file != files.end())
            return new IxoFileResource(id, nullptr, new IxoString(file->second.c_str(), 0), manager());
        if (auto joined = joins.find(id); joined != joins.end()) {
            // Some builders load what they need while they are being made.
            if (loadInside.count(id) != 0)
                manager()->loadResourceBlocking(loadInside[id]);
            return new JoinResource(id, joined->second, manager());
        }
        return nullptr;
    }
    // Only one name is known. The resource gets id -1, because it is found by its name and has no
    // number of its own.
    IxoResource* newResourceByName(const char* name) override
    {
        if (std::string(name) == "named.bin")
            return new IxoFileResource(-1, name, new IxoString(name, 0), manager());
        return nullptr;
    }

    std::map<int32_t, std::string>          files;
    // Maps the id of a joined resource to the ids it depends on.
    std::map<int32_t, std::vector<int32_t>> joins;
    // Maps the id being made to the id that is loaded, blocking, from inside newResource.
    std::map<int32_t, int32_t>              loadInside;
    std::vector<int32_t>                    created;
};

class Resources : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory.files      = {{1000, "one.bin"},
                              {1001, "two.bin"},
                              {1002, "logo.gvr"},
                              {1003, "pv00.qvr"},
                              {1004, "QPF_m.GVR"}};
        // 2002 depends on 4242, which no map knows, so its dependency can never be made. 2003
        // depends on 1001 and also loads it during its own creation.
        factory.joins      = {{2000, {1000}}, {2001, {1000, 1001}}, {2002, {4242}}, {2003, {1001}}};
        factory.loadInside = {{2003, 1001}};
        os.addFile("one.bin", {'H', 'e', 'l', 'l', 'o'});
        os.addFile("two.bin", {'!', '?'});
        // Inverting every bit turns 0xBD 0xB2 into 0x42 0x4D, which is "BM". The same two bytes
        // are used in the next two files, so only the file name decides whether they are inverted.
        os.addFile("logo.gvr", {0xBD, 0xB2, 0x00, 0xFF});
        os.addFile("pv00.qvr", {0xBD, 0xB2});
        os.addFile("QPF_m.GVR", {0xBD, 0xB2});
        os.addFile("named.bin", {'n'});
    }
    // Calls loadResource until it answers true (at most limit times); answers the count.
    int stepsToLoad(int32_t id, int limit = 100)
    {
        for (int calls = 1; calls <= limit; ++calls)
            if (manager.loadResource(id))
                return calls;
        // No load in these tests needs 100 calls, so -1 means that the load is stuck.
        return -1;
    }

    // The manager has to exist before the factory that is built with its address, and it is
    // destroyed after it.
    PloFakeOS      os;
    IxoResourceMgr manager;
    TestFactory    factory{&manager};
};

} // namespace

TEST_F(Resources, FileLoadsInFiveStepsWithTheOperationsInOrder)
{
    EXPECT_EQ(stepsToLoad(1000), 5);
    // Seven platform calls fit into five steps, so a step may make more than one call. Close and
    // release come last, after the whole length has been read.
    EXPECT_EQ(os.calls(), (Lines{"IxoOSApp_fileOpen one.bin", "IxoOSApp_fileStatus", "IxoOSApp_fileLength",
                                 "IxoOSApp_fileBeginRead 5", "IxoOSApp_fileRead 5", "IxoOSApp_fileClose",
                                 "IxoOSApp_fileRelease"}));
    IxoResource* resource = manager.findResource(1000);
    ASSERT_NE(resource, nullptr);
    EXPECT_STREQ(resource->typeName(), "kIxoResTypeFile");
    EXPECT_EQ(bytesOf(resource->product()), (Bytes{'H', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(os.openFiles(), 0);

    // Loaded: true at once, without a platform call.
    os.clearCalls();
    EXPECT_TRUE(manager.loadResource(1000));
    EXPECT_TRUE(os.calls().empty());
}

TEST_F(Resources, EachNotReadyAnswerCostsOneMoreStep)
{
    // Each round uses its own file, because a resource that is already loaded would answer true on
    // the first call. The expected counts are 5 + 1 = 6 and 5 + 3 = 8.
    for (int32_t notReady : {1, 3}) {
        SCOPED_TRACE(notReady);
        PloFakeOS::File& file = os.file(notReady == 1 ? "one.bin" : "two.bin");
        file.notReadyCount    = notReady;
        EXPECT_EQ(stepsToLoad(notReady == 1 ? 1000 : 1001), 5 + notReady);
    }
}

TEST_F(Resources, DependentResourceTakesSixStepsAndCreatesTwoEntriesFirst)
{
    EXPECT_FALSE(manager.loadResource(2000));
    EXPECT_EQ(manager.resources().count(), 2);
    // The dependent resource is asked for first; its file is requested only once the outer one has
    // been made.
    EXPECT_EQ(factory.created, (std::vector<int32_t>{2000, 1000}));
    EXPECT_EQ(os.calls(), (Lines{})); // the first step only starts the file's read
    // Starts at 1 for the call above. The loop adds the calls that answer false, and the final
    // true is the + 1 in the check: 5 + 1 = 6.
    int calls = 1;
    while (!manager.loadResource(2000) && calls < 100)
        ++calls;
    EXPECT_EQ(calls + 1, 6);
    auto* joined = static_cast<IxoString*>(manager.findResource(2000)->product());
    EXPECT_STREQ(joined->getText(), "Hello");
    EXPECT_EQ(static_cast<JoinResource*>(manager.findResource(2000))->builds, 1);

    // Two dependencies: 5 + 5 file steps, then the build.
    EXPECT_TRUE(manager.findResource(1001) == nullptr);
    // Starts at 0, since no call for 2001 has been made yet; again the + 1 stands for the call
    // that answers true.
    int more = 0;
    while (!manager.loadResource(2001) && more < 100)
        ++more;
    EXPECT_EQ(more + 1, 5 + 1); // 1000 is loaded already; 1001 needs its five
    EXPECT_STREQ(static_cast<IxoString*>(manager.findResource(2001)->product())->getText(), "Hello!?");
}

TEST_F(Resources, PackedFilesAreInvertedAndOthersAreNot)
{
    struct Case {
        int32_t id;
        Bytes   expected;
    };
    const std::vector<Case> cases = {
        {1002, {'B', 'M', 0xFF, 0x00}}, // ".gvr": packed
        {1003, {0xBD, 0xB2}},           // ".qvr": read as stored
        {1004, {0xBD, 0xB2}},           // the mark is matched case by case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // getProduct loads to the end before it answers, so no step loop is needed here.
        IxoObject* product = manager.getProduct(c.id);
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(bytesOf(product), c.expected);
        EXPECT_EQ(static_cast<IxoFileData*>(product)->packed(), c.id == 1002);
    }
}

TEST(IxoFileResource, EveryFailureLeavesALoadedEmptyResourceAndNothingOpen)
{
    // opened tells whether the open itself succeeded. Only then is there a handle to give back, so
    // it decides whether one close and one release are expected or none.
    struct Case {
        const char*                           title;
        std::function<void(PloFakeOS::File&)> script;
        bool                                  opened;
    };
    const std::vector<Case> cases = {
        {"open fails", [](PloFakeOS::File& f) { f.openResult = kIxoOSFileFailed; }, false},
        {"status fails", [](PloFakeOS::File& f) { f.statusResult = kIxoOSFileFailed; }, true},
        {"length fails", [](PloFakeOS::File& f) { f.lengthResult = kIxoOSFileFailed; }, true},
        {"begin-read fails", [](PloFakeOS::File& f) { f.beginReadResult = 7; }, true},
        {"the first read fails", [](PloFakeOS::File& f) { f.failReadNumber = 1; }, true},
        {"a later read fails after partial data",
         [](PloFakeOS::File& f) {
             // The first read delivers 2 of the 5 bytes and the second fails. The 2 bytes already
             // received must not show up in the buffer.
             f.readChunk      = 2;
             f.failReadNumber = 2;
         },
         true},
        {"a read delivers more than was asked", [](PloFakeOS::File& f) { f.extraGot = 1; }, true},
        {"the file is shorter than its length: a read delivers nothing",
         [](PloFakeOS::File& f) { f.reportedLength = 10; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A new platform, manager and factory for each case keep call counts and loaded resources
        // from leaking into the next one.
        PloFakeOS      caseOs;
        IxoResourceMgr caseManager;
        TestFactory    caseFactory(&caseManager);
        caseFactory.files = {{1000, "one.bin"}};
        // The failure is scripted into the stored file before the load starts, and the capture is
        // set up before it too, so that the message is caught.
        c.script(caseOs.addFile("one.bin", {'H', 'e', 'l', 'l', 'o'}));
        PloDebugCapture capture;
        IxoResource*    resource = caseManager.loadResourceBlocking(1000);
        ASSERT_NE(resource, nullptr);
        // A failed read still counts as loaded; otherwise the blocking load and every resource
        // waiting for this one would never finish. The failure shows only in status() and the
        // empty buffer.
        EXPECT_TRUE(resource->loaded());
        auto* data = static_cast<IxoFileData*>(resource->product());
        EXPECT_EQ(data->status(), IxoFileData::kFailed);
        EXPECT_TRUE(data->buffer().empty());
        EXPECT_TRUE(capture.asserted("one.bin"));
        EXPECT_EQ(caseOs.openFiles(), 0);
        EXPECT_EQ(caseOs.count("IxoOSApp_fileClose"), c.opened ? 1 : 0);
        EXPECT_EQ(caseOs.count("IxoOSApp_fileRelease"), c.opened ? 1 : 0);
        // Later status requests neither reopen nor read again.
        caseOs.clearCalls();
        data->status();
        data->status();
        EXPECT_TRUE(caseOs.calls().empty());
    }
}

TEST_F(Resources, ManyReadsFillTheBufferInOrder)
{
    // Each read asks for what is still missing: 5, then 5 - 2 = 3, then 3 - 2 = 1.
    os.file("one.bin").readChunk = 2;
    IxoObject* product           = manager.getProduct(1000);
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(bytesOf(product), (Bytes{'H', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(os.count("IxoOSApp_fileRead 5"), 1);
    EXPECT_EQ(os.count("IxoOSApp_fileRead 3"), 1);
    EXPECT_EQ(os.count("IxoOSApp_fileRead 1"), 1);
}

TEST_F(Resources, EmptyFileLoadsEmpty)
{
    // Takes the place of the five-byte file added in SetUp.
    os.addFile("one.bin", {});
    PloDebugCapture capture;
    IxoObject*      product = manager.getProduct(1000);
    ASSERT_NE(product, nullptr);
    // A length of 0 is a finished read and raises no message, unlike a read that delivers nothing
    // while bytes are still expected.
    EXPECT_EQ(static_cast<IxoFileData*>(product)->status(), IxoFileData::kDone);
    EXPECT_TRUE(bytesOf(product).empty());
    EXPECT_TRUE(capture.texts().empty());
}

TEST_F(Resources, UnknownIdsAndNamesAddNothingAndNeverHang)
{
    PloDebugCapture capture;
    EXPECT_FALSE(manager.loadResource(4242));
    EXPECT_TRUE(capture.asserted("loadResource( ): resource != 0"));
    EXPECT_EQ(manager.resources().count(), 0);
    // The blocking form must give up when no resource can be made, as repeating the call would
    // loop for ever.
    EXPECT_EQ(manager.loadResourceBlocking(4242), nullptr);
    EXPECT_EQ(manager.getProduct(4242), nullptr);
    EXPECT_EQ(factory.getProduct(4242), nullptr);
    EXPECT_FALSE(manager.loadResource("nothing.bin"));
    EXPECT_EQ(manager.loadResourceBlocking("nothing.bin"), nullptr);
    EXPECT_EQ(manager.resources().count(), 0);

    // A resource whose dependency cannot be made: the blocking load ends with null.
    EXPECT_EQ(manager.getProduct(2002), nullptr);
    // The outer resource was made and stays in the list, but it never becomes loaded; the id 4242
    // leaves no entry.
    EXPECT_EQ(manager.resources().count(), 1);
    EXPECT_FALSE(manager.findResource(2002)->loaded());
}

TEST_F(Resources, DependencyListAdvancesOneResourceByOneStepPerCall)
{
    const int32_t     ids[] = {1000, 1001, 1002, 1003};
    IxoArray<int32_t> list(ids, 4);
    // Entries 2 and 3 loaded, 0 and 1 not even created: from 2 on, all is loaded.
    ASSERT_NE(manager.loadResourceBlocking(1002), nullptr);
    ASSERT_NE(manager.loadResourceBlocking(1003), nullptr);
    os.clearCalls();
    // The second argument is the index to start from. Entries before it are not looked at, so 1000
    // and 1001 are neither created nor opened.
    EXPECT_TRUE(manager.loadIdDependencies(&list, 2));
    // An index equal to the count leaves nothing to load, and a null list counts as loaded too.
    EXPECT_TRUE(manager.loadIdDependencies(&list, 4));
    EXPECT_TRUE(manager.loadIdDependencies(nullptr, 0));
    EXPECT_TRUE(os.calls().empty());

    // From 0: five steps for 1000, five for 1001, each answered false; then true.
    int falses = 0;
    while (!manager.loadIdDependencies(&list, 0) && falses < 100)
        ++falses;
    // The call that finishes a file still answers false, so 5 + 5 = 10 calls fail before one finds
    // everything loaded.
    EXPECT_EQ(falses, 10);
    EXPECT_EQ(os.count("IxoOSApp_fileOpen"), 2);
}

TEST_F(Resources, FactoryMayLoadOtherResourcesWhileMakingOne)
{
    IxoObject* product = manager.getProduct(2003);
    ASSERT_NE(product, nullptr);
    EXPECT_STREQ(static_cast<IxoString*>(product)->getText(), "!?");
    // The inner resource went into the list while the outer one was being made.
    Lines order;
    // A resource enters the list only after newResource returns, so the inner 1001 stands before
    // 2003. Dependencies loaded in the normal way come after their owner instead.
    for (IxoObjectListNode* node = manager.resources().first(); node != nullptr; node = node->mNext)
        order.push_back(std::to_string(node->mEntry.id));
    EXPECT_EQ(order, (Lines{"1001", "2003"}));
}

TEST_F(Resources, ResourcesByName)
{
    // Starts at 1 to include the successful call: four answers of false and one of true.
    int calls = 1;
    while (!manager.loadResource("named.bin") && calls < 100)
        ++calls;
    EXPECT_EQ(calls, 5);
    IxoResource* named = manager.findResource("named.bin");
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->name(), "named.bin");
    EXPECT_EQ(bytesOf(named->product()), (Bytes{'n'}));
    // Asking again by name must find the same object and not make a second one.
    EXPECT_EQ(manager.loadResourceBlocking("named.bin"), named);
}

TEST(IxoFileData, StatusAndStepSlotsFollowTheRead)
{
    PloFakeOS os;
    os.addFile("one.bin", {1, 2, 3});
    IxoString   path("one.bin", 0);
    IxoFileData data(&path, false);
    // currentState only reads a slot, while status() also moves the read on by one step. The test
    // relies on this to look at the slots between steps.
    EXPECT_EQ(data.currentState(IxoFileData::kStatusSlot), IxoFileData::kIdle);
    data.startRead(IxoFileData::kWholeFile);
    EXPECT_EQ(data.currentState(IxoFileData::kStatusSlot), IxoFileData::kReading);
    EXPECT_EQ(data.currentState(IxoFileData::kStepSlot), IxoFileData::kStepOpen);
    std::vector<int32_t> steps;
    std::vector<int32_t> statuses;
    for (int i = 0; i < 5; ++i) {
        statuses.push_back(data.status());
        steps.push_back(data.currentState(IxoFileData::kStepSlot));
    }
    // The status is 3 from the fourth call on, yet the fifth call still moves the step slot from
    // 12 to 8.
    EXPECT_EQ(statuses, (std::vector<int32_t>{1, 1, 1, 3, 3}));
    EXPECT_EQ(steps, (std::vector<int32_t>{9, 10, 11, 12, 8}));
    EXPECT_EQ(data.bytesRead(), 3);

    // A known length reads just that much and skips the length request.
    os.clearCalls();
    // The same object can start a new read after the first has ended. Here it takes 2 of the
    // file's 3 bytes.
    data.startRead(2);
    // The body is empty because the call to status() in the condition does the work.
    while (data.status() == IxoFileData::kReading) {
    }
    EXPECT_EQ(os.count("IxoOSApp_fileLength"), 0);
    EXPECT_EQ(data.buffer().size(), 2);
}
