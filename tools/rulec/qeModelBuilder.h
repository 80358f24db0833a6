// qeModelBuilder: turns the statements of a rule source into a rule model.
#pragma once

#include <initializer_list>
#include <map>
#include <string>

#include "tools/rulec/qeDiagnostics.h"
#include "tools/rulec/qeRuleModel.h"
#include "tools/rulec/qeSourceTree.h"

// Walks a parsed source tree and fills a rule model from it, sending problems to the diagnostics
// instead of returning them. build() returns nothing, so its caller asks the diagnostics whether
// the model can be used. The handlers take one statement node each and share two lookup tables,
// one for kind names and one for grid letters. Ids can only be settled once the statements have
// been read, which is why resolve() is a separate pass.
class qeModelBuilder {
public:
    qeModelBuilder(qeRuleModel& model, qeDiagnostics& diagnostics) : mModel(model), mDiagnostics(diagnostics)
    {
    }

    // Reads every statement; references between records are resolved to ids at the end.
    void build(const qeSourceTree& tree);

private:
    void topLevel(const qeSourceNode& node);
    void kind(const qeSourceNode& node);
    void relations(const qeSourceNode& node);
    void mino(const qeSourceNode& node);
    void piece(const qeSourceNode& node);
    void pieceMarks(qeModelPiece& piece, const qeSourceNode* pivot, const qeSourceNode* kicks,
                    const qeSourceNode* marks, const qeSourceNode* rotations, bool noMarks);
    void garbage(const qeSourceNode& node);
    void shape(const qeSourceNode& node);
    void sequence(const qeSourceNode& node);
    void media(const qeSourceNode& node, std::vector<qeModelMedia>& list);
    void animation(const qeSourceNode& node);
    void levelList(const qeSourceNode& node);
    void level(const qeSourceNode& node);
    void event(const qeSourceNode& node);
    void layout(const qeSourceNode& node);
    void pattern(const qeSourceNode& node);
    void playfield(const qeSourceNode& node);
    void controls(const qeSourceNode& node);
    void gameData(const qeSourceNode& node);
    void pieceEvents(const qeSourceNode& node);
    void phase(const qeSourceNode& node);
    // The iterator record serves two phases: the emitter takes a run expression from those of
    // phase 5, but only the mask, the all-minos flag and the script from phase 8.
    void iterator(const qeSourceNode& node, qeModelIterator& out, bool runExpression);

    void resolve();
    // Changes the reference in place. The list is passed as base-class pointers, so one routine
    // can search records of different types.
    bool resolveRef(qeModelRef& ref, const char* listName, const std::vector<const qeModelObject*>& list);

    // Statement helpers.
    bool header(const qeSourceNode& node, qeModelObject& object, bool needsBlock = true);
    bool number(const qeSourceNode& node, const std::string& word, long long low, long long high,
                long long& out);
    bool count(const qeSourceNode& node, size_t words);
    bool flag(const qeSourceNode& node, bool& out);
    // One word of the names: its position into out; anything else reports the problem.
    void mode(const qeSourceNode& node, std::initializer_list<const char*> names, uint8_t& out,
              const char* problem);
    bool kindMask(const qeSourceNode& node, size_t first, uint32_t& out);
    bool ref(const qeSourceNode& node, size_t index, qeModelRef& out);
    void script(const qeSourceNode& node, qeModelScript& out);
    void expression(const qeSourceNode& node, qeModelExpression& out);
    bool symbolGrid(const qeSourceNode& node, int maxWidth, int maxHeight, bool fixedSize,
                    std::vector<std::vector<uint32_t>>& rows);
    void unknown(const qeSourceNode& node, const char* where);

    // Both references belong to the caller and must outlive the builder.
    qeRuleModel&               mModel;
    qeDiagnostics&             mDiagnostics;
    std::map<std::string, int> mKinds;   // kind names to kind bits
    // The key is a single char, so a grid letter cannot be longer than one character.
    std::map<char, uint32_t>   mSymbols; // grid letters to mino ids
};
