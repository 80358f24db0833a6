// The type-identifier registry.
#include "engine/core/IxoTypeId.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Registered while the program's static objects are made, as the modules do.
const int32_t kEarlyId = registerTypeId("kTestEarlyRegisteredType");

} // namespace

TEST(IxoTypeId, IdsAreDenseInOrderOfFirstRegistrationAndRepeatsAnswerTheSame)
{
    // A registry of its own starts at id 0, whatever the program's shared one already holds.
    auto registry = std::make_unique<IxoTypeIdRegistry>();
    EXPECT_EQ(registry->registerTypeId("kIxoQuadStripEntity"), 0);
    EXPECT_EQ(registry->registerTypeId("KorPloFXHardDropTrail"), 1);
    EXPECT_EQ(registry->registerTypeId("kKorPloFXPlomirinoEcho"), 2);
    EXPECT_EQ(registry->registerTypeId("KorPloFXHardDropTrail"), 1);
    EXPECT_EQ(registry->registerTypeId("kIxoQuadStripEntity"), 0);
    EXPECT_EQ(registry->registerTypeId("kIxoQuadStripEntit"), 3);  // a prefix is another name
    EXPECT_STREQ(registry->nameOf(1), "KorPloFXHardDropTrail");
    // Four different names were registered, so 3 is the last id in use and 4 has no name yet.
    EXPECT_EQ(registry->nameOf(4), nullptr);
    EXPECT_EQ(registry->nameOf(-1), nullptr);
    EXPECT_EQ(registry->nameOf(IxoTypeIdRegistry::kCapacity), nullptr);
    EXPECT_EQ(registry->registerTypeId(nullptr), -1);
}

TEST(IxoTypeId, AFullTableRefusesNewNamesButKnowsItsOwn)
{
    auto registry = std::make_unique<IxoTypeIdRegistry>();
    // Each name is a temporary string that dies at the end of its statement, so the registry has
    // to keep its own copy of the text for the lookups below to work.
    for (int32_t i = 0; i < IxoTypeIdRegistry::kCapacity; ++i)
        ASSERT_EQ(registry->registerTypeId(("type" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(registry->registerTypeId("one too many"), -1);
    EXPECT_EQ(registry->registerTypeId("type1023"), 1023);
    EXPECT_EQ(registry->registerTypeId("type0"), 0);

    // Releasing starts the numbering again: id 0 meant "type0" and now goes to the name refused
    // before. Ids kept from before a release must not be used after it.
    registry->releaseAll();
    EXPECT_EQ(registry->nameOf(0), nullptr);
    EXPECT_EQ(registry->registerTypeId("one too many"), 0);
}

TEST(IxoTypeId, TheProgramRegistryWorksBeforeMain)
{
    // Other static objects may register first, in an order C++ leaves open between source files,
    // so the test asks only for a valid id and not for a certain number.
    ASSERT_GE(kEarlyId, 0);
    EXPECT_STREQ(typeIdName(kEarlyId), "kTestEarlyRegisteredType");
    EXPECT_EQ(registerTypeId("kTestEarlyRegisteredType"), kEarlyId);
}
