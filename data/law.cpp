/*
 * Gives law records their defaults and turns them to and from their file form. Each level works
 * through the one below: a law writes and reads its conditions and actions, and these their
 * operands, so the field order of a write function and its read function must change together. A
 * writer carries on past a text that is too long and tells it in its result, while a reader's
 * result says whether the input held out. The counts in a record may lie outside its arrays, so
 * writing takes them from UsedConditions and UsedActions.
 */
#include "data/law.h"

#include <string>

#include "engine/base/error_sink.h"

namespace {

// With a capacity of 10, a count of 12 gives 10 and a count of -3 gives 0.
int32_t Held(int32_t count, int32_t capacity) { return count < 0 ? 0 : (count > capacity ? capacity : count); }

// A text too long for the file form is stored empty, so the record stays well formed.
bool PutString(kl::ByteWriter& out, const String& s) {
    if (WriteString(out, s)) return true;
    WriteString(out, String());
    return false;
}

// For 12 stored conditions and a capacity of 10 the line speaks of "the 2 beyond 10".
void ReportDropped(const char* what, int32_t stored, int32_t capacity) {
    const std::string line = std::string("Law has ") + std::to_string(stored) + " " + what + "; the " +
                             std::to_string(stored - capacity) + " beyond " + std::to_string(capacity) +
                             " are dropped";
    kl::ReportErrorLine(line.c_str());
}

}  // namespace

int32_t LAW_RECORD::UsedConditions() const { return Held(conditionCount, kLawConditionCapacity); }
int32_t LAW_RECORD::UsedActions() const { return Held(actionCount, kLawActionCapacity); }

void ResetLawOperand(LAW_OPERAND& operand) {
    operand.kind = kOperandNone;
    operand.wordA = 4;
    operand.wordB = -1;
    operand.triggerIndex = -1;
    operand.triggerName = String();
    operand.player = -1;
    operand.number = 0;
    operand.locationIndex = -1;
    operand.location = "Everywhere";
    for (String& t : operand.texts) t = String();
}

void InitLawOperand(LAW_OPERAND& operand) { ResetLawOperand(operand); }

void InitLawCondition(LAW_CONDITION& condition) {
    condition.comparison = 0;
    ResetLawOperand(condition.a);
    ResetLawOperand(condition.b);
}

void InitLawAction(LAW_ACTION& action) {
    action.code = 0;
    for (LAW_OPERAND& o : action.operands) ResetLawOperand(o);
}

void InitLaw(LAW_RECORD& law) {
    law.mode = 0;
    law.conditionCount = 0;
    law.selectedCondition = -1;
    for (LAW_CONDITION& c : law.conditions) InitLawCondition(c);
    law.actionCount = 0;
    law.selectedAction = -1;
    for (LAW_ACTION& a : law.actions) InitLawAction(a);
}

void DestroyLaw(LAW_RECORD& law) { InitLaw(law); }

bool WriteLawOperand(kl::ByteWriter& out, const LAW_OPERAND& operand) {
    out.I32(operand.kind);
    out.I32(operand.player);
    out.I32(operand.number);
    out.I32(operand.wordA);
    out.I32(operand.wordB);
    bool whole = PutString(out, operand.triggerName);
    // The call stands before "&& whole" so that it runs even after an earlier failure; the other
    // way round, the fields after a refused text would be missing from the output.
    whole = PutString(out, operand.location) && whole;
    for (const String& t : operand.texts) whole = PutString(out, t) && whole;
    return whole;
}

bool ReadLawOperand(kl::ByteReader& in, LAW_OPERAND& operand) {
    operand.kind = in.I32();
    operand.player = in.I32();
    operand.number = in.I32();
    operand.wordA = in.I32();
    operand.wordB = in.I32();
    operand.triggerName.Read(in);
    operand.location.Read(in);
    for (String& t : operand.texts) t.Read(in);
    // The caches are not in the file, and an index left from the operand's earlier content could
    // point at another entry. With -1 the next use looks the name up.
    operand.triggerIndex = -1;
    operand.locationIndex = -1;
    return in.ok();
}

bool WriteLawCondition(kl::ByteWriter& out, const LAW_CONDITION& condition) {
    out.I32(condition.comparison);
    bool whole = WriteLawOperand(out, condition.a);
    return WriteLawOperand(out, condition.b) && whole;
}

bool ReadLawCondition(kl::ByteReader& in, LAW_CONDITION& condition) {
    condition.comparison = in.I32();
    ReadLawOperand(in, condition.a);
    ReadLawOperand(in, condition.b);
    return in.ok();
}

bool WriteLawAction(kl::ByteWriter& out, const LAW_ACTION& action) {
    out.I32(action.code);
    bool whole = true;
    for (const LAW_OPERAND& o : action.operands) whole = WriteLawOperand(out, o) && whole;
    return whole;
}

bool ReadLawAction(kl::ByteReader& in, LAW_ACTION& action) {
    action.code = in.I32();
    for (LAW_OPERAND& o : action.operands) ReadLawOperand(in, o);
    return in.ok();
}

bool WriteLaw(kl::ByteWriter& out, const LAW_RECORD& law) {
    // The held counts are both written and used as loop bounds, so the number in the file matches
    // the entries that follow it.
    const int32_t conditions = law.UsedConditions();
    const int32_t actions = law.UsedActions();
    out.I32(law.mode);
    out.I32(conditions);
    out.I32(actions);
    out.I32(law.selectedCondition);
    out.I32(law.selectedAction);
    bool whole = true;
    for (int i = 0; i < conditions; ++i) whole = WriteLawCondition(out, law.conditions[i]) && whole;
    for (int i = 0; i < actions; ++i) whole = WriteLawAction(out, law.actions[i]) && whole;
    return whole;
}

bool ReadLaw(kl::ByteReader& in, LAW_RECORD& law) {
    law.mode = in.I32();
    const int32_t conditions = in.I32();
    const int32_t actions = in.I32();
    law.selectedCondition = in.I32();
    law.selectedAction = in.I32();
    if (!in.ok()) return false;
    // Refuses the counts before any entry is read. An operand takes at least 34 bytes, a condition
    // 72 and an action 106, so 2 conditions and 1 action need 250 bytes left. The products are
    // taken in 64 bits, where no 32-bit count can overflow them.
    if (conditions < 0 || actions < 0 ||
        static_cast<uint64_t>(conditions) * kMinLawConditionBytes +
                static_cast<uint64_t>(actions) * kMinLawActionBytes >
            in.remaining()) {
        in.Fail();
        return false;
    }
    law.conditionCount = Held(conditions, kLawConditionCapacity);
    law.actionCount = Held(actions, kLawActionCapacity);
    LAW_CONDITION spare_condition;
    // Runs to the count of the file, not the held one: with 12 conditions the last 2 go into the
    // spare record. Stopping at 10 would leave the reader in the middle of the conditions, and the
    // actions would be read from the wrong place.
    for (int32_t i = 0; i < conditions && in.ok(); ++i) {
        LAW_CONDITION& c = i < kLawConditionCapacity ? law.conditions[i] : spare_condition;
        ReadLawCondition(in, c);
    }
    LAW_ACTION spare_action;
    for (int32_t i = 0; i < actions && in.ok(); ++i) {
        LAW_ACTION& a = i < kLawActionCapacity ? law.actions[i] : spare_action;
        ReadLawAction(in, a);
    }
    if (!in.ok()) return false;
    if (conditions > kLawConditionCapacity) ReportDropped("conditions", conditions, kLawConditionCapacity);
    if (actions > kLawActionCapacity) ReportDropped("actions", actions, kLawActionCapacity);
    return true;
}
