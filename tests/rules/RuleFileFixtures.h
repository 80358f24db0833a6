// Rule files built in memory for the rule-data tests: the chunks of a rule set, emitted record
// by record, and a loader that keeps the report text.
#pragma once

#include <string>
#include <vector>

#include "rules/format/KorPloMemoryReader.h"
#include "rules/format/QpfWriter.h"
#include "rules/match/qeRuleSet.h"

// Emits one list chunk: every object of the list under its letter.
template <class T, class Emit>
void emitList(QpfWriter& out, const char* tag, uint16_t version, char letter, const qeObjectList& list,
              Emit&& emit)
{
    out.beginList(tag, version);
    for (qeObject* object = list.first(); object; object = object->next()) {
        out.letter(letter);
        emit(static_cast<const T&>(*object));
    }
    out.endList();
}

template <class T>
void emitList(QpfWriter& out, const char* tag, uint16_t version, char letter, const qeObjectList& list)
{
    emitList<T>(out, tag, version, letter, list, [&](const T& object) { object.emit(out); });
}

// Loads the bytes into the rule set and answers the result.
inline bool loadRules(qeRuleSet& rules, const std::vector<uint8_t>& bytes)
{
    KorPloMemoryReader reader(bytes.data(), uint32_t(bytes.size()));
    return rules.load(reader, nullptr);
}
