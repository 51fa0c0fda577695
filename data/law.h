#pragma once
// The records of a mission's laws: a law is a list of conditions over trigger values and a
// list of actions to run when they hold. Here are the records, their defaults and their file
// form; running them belongs to the running mission.
#include <cstdint>

#include "engine/base/byte_io.h"
#include "engine/text/string.h"

constexpr int kLawConditionCapacity = 10;
constexpr int kLawActionCapacity = 30;
constexpr int kLawOperandTexts = 5;
constexpr int kLawActionOperands = 3;

enum LawOperandKind : int32_t {
    kOperandNone = 0,  // any kind but 2 and 4 has no value
    kOperandTrigger = 2,
    kOperandNumber = 4,
};

// Players 0 to 7, or one of the player sets.
enum LawPlayerSet : int32_t {
    kPlayersInGame = 8,
    kPlayerZeroEnemies = 9,
    kPlayerZeroAllies = 10,
};

struct LAW_OPERAND {
    int32_t kind = kOperandNone;
    int32_t wordA = 4;  // carried unchanged
    int32_t wordB = -1;
    int32_t triggerIndex = -1;  // cache of the trigger's table index; not stored
    String triggerName;
    int32_t player = -1;
    int32_t number = 0;
    int32_t locationIndex = -1;  // cache of the location's index; not stored
    String location{"Everywhere"};
    // Texts 2 to 5 form a message; text 1 names a sound.
    String texts[kLawOperandTexts];
};

// Comparison 0 equal, 1 not equal, 2 less, 3 less or equal, 4 greater, other greater or equal.
struct LAW_CONDITION {
    int32_t comparison = 0;
    LAW_OPERAND a;
    LAW_OPERAND b;
};

struct LAW_ACTION {
    int32_t code = 0;
    LAW_OPERAND operands[kLawActionOperands];
};

// Mode -1 is switched off; otherwise bit 0 joins the conditions with OR (else AND) and
// mode >> 1 is the number of further firings after the next one.
struct LAW_RECORD {
    int32_t mode = 0;
    int32_t conditionCount = 0;
    int32_t selectedCondition = -1;  // the editor's current condition
    LAW_CONDITION conditions[kLawConditionCapacity];
    int32_t actionCount = 0;
    int32_t selectedAction = -1;
    LAW_ACTION actions[kLawActionCapacity];

    // The entries in use, a count outside the capacity held inside.
    int32_t UsedConditions() const;
    int32_t UsedActions() const;
};

void ResetLawOperand(LAW_OPERAND& operand);
void InitLawOperand(LAW_OPERAND& operand);
void InitLawCondition(LAW_CONDITION& condition);
void InitLawAction(LAW_ACTION& action);
void InitLaw(LAW_RECORD& law);
// Frees the texts of every condition and action; the law is left at its defaults.
void DestroyLaw(LAW_RECORD& law);

// Kind, player, number, word A, word B, trigger name, location, texts 1 to 5. False when a
// text was too long to store (an empty text stands in its place).
bool WriteLawOperand(kl::ByteWriter& out, const LAW_OPERAND& operand);
// The file form into the operand; the caches are reset to -1. False when the input fails.
bool ReadLawOperand(kl::ByteReader& in, LAW_OPERAND& operand);
bool WriteLawCondition(kl::ByteWriter& out, const LAW_CONDITION& condition);
bool ReadLawCondition(kl::ByteReader& in, LAW_CONDITION& condition);
bool WriteLawAction(kl::ByteWriter& out, const LAW_ACTION& action);
bool ReadLawAction(kl::ByteReader& in, LAW_ACTION& action);

// Mode, condition count, action count, both selections, the counted conditions, the counted
// actions (counts held to the capacities).
bool WriteLaw(kl::ByteWriter& out, const LAW_RECORD& law);
// Reads the file form into a law at its defaults. Conditions and actions beyond the
// capacities are read and dropped with one "error.log" line; a negative count, or one the
// bytes left cannot hold, fails the reader. False when the input fails.
bool ReadLaw(kl::ByteReader& in, LAW_RECORD& law);

// Smallest sizes of the file forms, for checking counts against the bytes left.
constexpr size_t kMinLawOperandBytes = 5 * 4 + 7 * 2;
constexpr size_t kMinLawConditionBytes = 4 + 2 * kMinLawOperandBytes;
constexpr size_t kMinLawActionBytes = 4 + 3 * kMinLawOperandBytes;
constexpr size_t kMinLawBytes = 5 * 4;
