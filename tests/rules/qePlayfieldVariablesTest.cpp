// Tests of the expression variables the match answers: cell, player, playfield, times, the
// active piece, random draws and the client array.
#include "rules/match/qePlayfield.h"

#include "rules/data/qePlomirino.h"
#include "rules/lang/qeExpression.h"
#include "rules/match/qePhase.h"
#include "rules/match/qePiece.h"
#include "rules/match/qePieceQueue.h"
#include "rules/match/qePlayer.h"
#include "rules/match/qeRandomState.h"
#include "rules/match/qeRuleSet.h"
#include "tests/rules/RuleDataFixtures.h"
#include "tests/support/PloTraceListener.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Compiles the text anew on each call and returns the value multiplied by scale. With a scale of
// 1000, a time held in seconds comes back in milliseconds: 1.008 s reads as 1008.
float evaluate(const char* text, const qeScriptContext& context, int scale = 1)
{
    qeExpression e;
    e.compileText(text);
    return e.evaluate(context, scale);
}

} // namespace

TEST(qePlayfieldVariables, ExpressionsReadTheMatchState)
{
    qeRuleSet rules;
    qeMino*   mino = addMino(rules.mMinos, 4);
    mino->mD[2]    = 0.75f;
    rules.mMinos.complete();
    auto definition = pieceWith(mino, {{3, 3}});
    definition->setId(6);
    definition->mWeight = 1;
    rules.mPieces.append(std::move(definition));
    rules.mPlayfieldData.mWidth  = 4;
    rules.mPlayfieldData.mHeight = 8;
    rules.mGameData.mQueueLength = 2;
    auto             match       = rules.createPlayfield();
    qePlayer         player;
    PloTraceListener trace;
    match->startMatch(&player, &trace, 9, false, 0);
    // Clears the object of each phase id from 1 to kPhaseCount, so the step below has nothing to
    // run and the three time variables still read 0.
    for (int id = 1; id <= qePlayfield::kPhaseCount; ++id)
        match->setPhaseObject(id, nullptr);
    match->step(48); // no phase objects: nothing ticks, the clocks stay

    match->cellAt(1, 5)->set(mino, 3);
    // Plain assignment replaces whatever flags the cell had, so mino.mark reads 1 while mino.mark2
    // and mino.fresh read 0.
    match->cellAt(1, 5)->mFlags = qeCell::kMark;
    match->setLines(7);
    match->countCascade();
    match->countCascade();
    match->setD(5, 2.5f);
    player.setD(3, 1.5f);
    match->requestNextLevel();
    match->advanceLevelIfRequested();
    match->setHeldPiece(match->queue().makeShape(rules.pieceDefinition(6)));
    // The raw pointer keeps the piece reachable for the setup below; setActivePiece then hands
    // ownership to the player.
    std::unique_ptr<qePiece> owned = match->queue().take(2, 0);
    qePiece*                 piece = owned.get();
    // The column is a whole number but the row is in millionths: 5500000 reads back as a piece.y
    // of 5.5.
    piece->setPosition(2, 5500000);
    piece->setDirection(3);
    piece->mSpin = true;
    player.setActivePiece(std::move(owned));

    qeScriptContext context;
    context.playfield = match.get();
    context.player    = &player;
    context.host      = match.get();
    context.x         = 1;
    context.y         = 5;
    // Must point at the cell named by x and y, because mino.x and mino.y read the coordinates
    // while mino.id reads the cell.
    context.cell      = match->cellAt(1, 5);

    struct Case {
        const char* text;
        float       value;
    };
    // The height of 3 counts rows from the topmost filled one to the floor: the one mino lies in
    // row 5 of 8, and 8 - 5 = 3. Slots that were never set, pf.d99 and client.d1, read 0.
    const Case cases[] = {
        {"level", 1},       {"lines", 7},    {"height", 3},       {"held", 6},       {"cascades", 2},
        {"pf.d5", 2.5f},    {"pf.d99", 0},   {"player.d3", 1.5f}, {"client.d1", 0},  {"mino.x", 1},
        {"mino.y", 5},      {"mino.id", 4},  {"mino.mark", 1},    {"mino.mark2", 0}, {"mino.fresh", 0},
        {"mino.d2", 0.75f}, {"piece.x", 2},  {"piece.y", 5.5f},   {"piece.dir", 3},  {"piece.id", 6},
        {"spin", 1},        {"gametime", 0}, {"leveltime", 0},    {"phasetime", 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(evaluate(c.text, context), c.value) << c.text;

    // Without a cell the mino variables read 0; x and y still come from the context.
    qeScriptContext noCell = context;
    noCell.cell            = nullptr;
    EXPECT_EQ(evaluate("mino.id", noCell), 0.0f);
    EXPECT_EQ(evaluate("mino.x", noCell), 1.0f);
}

TEST(qePlayfieldVariables, TimesAreGameSecondsAndXDrawsOncePerOccurrence)
{
    qeRuleSet rules;
    rules.mPlayfieldData.mWidth  = 2;
    rules.mPlayfieldData.mHeight = 4;
    auto     match               = rules.createPlayfield();
    qePlayer player;
    match->startMatch(&player, nullptr, 0x77, false, 0);
    // Overrides nothing: the inherited tick is enough to let the clocks run, unlike in the test
    // above, where no phase has an object.
    struct Phase : qePhase {
    } pattern;
    match->setPhaseObject(qePlayfield::kPhasePattern, &pattern);
    match->step(1008);

    qeScriptContext context;
    context.playfield = match.get();
    context.host      = match.get();
    EXPECT_EQ(evaluate("gametime", context, 1000), 1008.0f);
    EXPECT_EQ(evaluate("leveltime", context, 1000), 1008.0f);

    // Each x reads one draw, divided by 2047, in operand order.
    // The rule set has no pieces, so the queue's reset drew nothing: x gets the first draws.
    qeRandomState ref;
    // Same seed as startMatch was given, so this generator runs in step with the match's own.
    ref.seed(0x77);
    const int   a = ref.next(), b = ref.next();
    // Each quotient becomes a four-decimal fixed-point number before the addition. Two draws of
    // 1024 would give 5002 + 5002 = 10004, or 1.0004, whereas the unrounded sum is about 1.00049.
    const float expected =
        static_cast<float>(static_cast<double>(qeExpression::toFixed(static_cast<float>(a / 2047.0)) +
                                               qeExpression::toFixed(static_cast<float>(b / 2047.0))) /
                           10000.0);
    EXPECT_FLOAT_EQ(evaluate("x+x", context), expected);
    // Equal next draws show that x+x took exactly two numbers; one more or one fewer would leave
    // the generators out of step.
    EXPECT_EQ(match->nextRandom(), ref.next());
}
