/*
 * Reads and writes two binary records, the type record and the extension record. The type record
 * is driven by kQueRows: reader and writer walk its rows in the same order, and bits in four flag
 * words tell which rows are present. The extension record has a fixed order of fields with nested
 * sequences and frames, whose own flags choose their parts. Records filled in code go through Set
 * and SetText, which raise the bits along with the values. A change to a reader needs the same
 * change in its writer, since nothing in the data names a field.
 */
#include "data/que_records.h"

#include "data/short_string.h"

namespace {

using F = QueForm;

}  // namespace

// Rows stand in file order, not bit order: bits 29 and 30 of word 0 come between bits 7 and 8. Row
// numbers count from 1, so row 50 is kQueRows[49]. Row 50 must stay ahead of the rows of word 2,
// and row 72 ahead of those of word 3, because the reader gets these words only there. Inserting a
// row also shifts the numbers 50, 66 and 72 used below.
const QUE_ROW kQueRows[kQueRowCount] = {
    {0, 0, F::I32},      {0, 1, F::I32},      {0, 2, F::I32},      {0, 3, F::I32},
    {0, 4, F::I32},      {0, 5, F::I32},      {0, 6, F::I32},      {0, 7, F::I32},
    {0, 29, F::I32},     {0, 30, F::I32},     {0, 8, F::I32},      {0, 9, F::I32},
    {0, 10, F::I32},     {0, 11, F::I32},     {0, 12, F::I32},     {0, 13, F::I32},
    {0, 14, F::I32},     {0, 15, F::I32},     {0, 16, F::I32},     {0, 17, F::I32},
    {0, 18, F::Picture}, {0, 19, F::Picture}, {0, 20, F::I32},     {0, 21, F::I32},
    {0, 22, F::I32},     {0, 23, F::I32},     {0, 24, F::Text},    {0, 25, F::Picture},
    {0, 26, F::Text},    {0, 27, F::Text},    {1, 0, F::I32},      {1, 1, F::I32},
    {1, 2, F::I32},      {1, 3, F::I32},      {1, 4, F::I32},      {1, 5, F::I32},
    {1, 6, F::I32},      {1, 7, F::I32},      {1, 8, F::Text},     {1, 9, F::I32},
    {1, 10, F::I32},     {1, 11, F::Text},    {1, 12, F::I32},     {1, 13, F::I32},
    {1, 18, F::Names},   {1, 19, F::I32},     {1, 20, F::Text},    {1, 21, F::Text},
    {1, 22, F::I32},     {1, 26, F::FlagWord}, {2, 0, F::Sounds},  {2, 6, F::I32},
    {2, 7, F::Text},     {2, 8, F::Text},     {2, 9, F::I32},      {2, 13, F::I32},
    {2, 14, F::I32},     {2, 15, F::Picture}, {2, 16, F::I32},     {2, 17, F::I32},
    {2, 18, F::I32},     {2, 19, F::I32},     {2, 20, F::I32},     {2, 21, F::I32},
    {2, 22, F::I32},     {2, 23, F::Groups},  {2, 24, F::Groups},  {2, 25, F::I32},
    {2, 26, F::I32},     {1, 31, F::I32},     {2, 27, F::I32},     {2, 31, F::FlagWord},
    {3, 3, F::I32},      {3, 4, F::I32},      {2, 28, F::I32},     {2, 29, F::I32},
    {3, 2, F::I32},      {3, 0, F::I32},      {3, 1, F::I32},      {3, 5, F::I32},
};

namespace {

// Row 66 fills groups[0]; the other Groups row, 67, fills groups[1].
constexpr int kGroupMemberRow = 66;

// Rows 50 and 72 bring flags3 and flags4; a row behind one of them needs its bit too.
void SetWordBits(QUE_TYPE_RECORD& r, int row) {
    const QUE_ROW& q = kQueRows[row - 1];
    if (q.form == QueForm::Sounds) {
        r.flags[2] |= 1u;  // list 0; callers set the others through soundCounts
    } else {
        r.flags[q.word] |= 1u << q.bit;
    }
    // Row 73 (word 3, bit 3) thus raises bit 3 of flags[3], bit 26 of flags[1] and bit 31 of
    // flags[2]. Without the last two, a reader would never receive the word that announces the
    // row.
    if (q.word >= 2) r.flags[1] |= 1u << 26;
    if (q.word == 3) r.flags[2] |= 1u << 31;
}

String ReadText(kl::ByteReader& in) { return ReadShortString(in); }

// Tells whether n elements of at least min_size bytes can still follow, so that a damaged count
// fails before a vector is resized to it. A negative n is turned away before the cast would make
// it huge. With 9 bytes remaining and min_size 1, n = 9 fits and n = 10 does not.
bool FitCount(kl::ByteReader& in, int32_t n, size_t min_size, int32_t max_count) {
    return n >= 0 && n <= max_count && static_cast<uint64_t>(n) * min_size <= in.remaining();
}

QueReadError ReadSubRecord(kl::ByteReader& in, TYPE_SUB_RECORD& s) {
    s.name = ReadText(in);
    s.firstValue = in.I32();
    s.levelByte1 = in.U8();
    s.levelByte2 = in.U8();
    for (int32_t& v : s.values) v = in.I32();
    s.groupName = ReadText(in);
    s.groupValue = in.I32();
    s.objectName = ReadText(in);
    s.groupName2 = ReadText(in);
    s.lastValue = in.I32();
    return in.ok() ? QueReadError::Ok : QueReadError::Truncated;
}

void WriteSubRecord(kl::ByteWriter& out, const TYPE_SUB_RECORD& s) {
    WriteShortString(out, s.name);
    out.I32(s.firstValue);
    out.U8(s.levelByte1);
    out.U8(s.levelByte2);
    for (int32_t v : s.values) out.I32(v);
    WriteShortString(out, s.groupName);
    out.I32(s.groupValue);
    WriteShortString(out, s.objectName);
    WriteShortString(out, s.groupName2);
    out.I32(s.lastValue);
}

// After two fixed words, frameFlags chooses what follows: bit 0 the value, bit 1 the text, bits 2
// to 9 a number each, stored under its bit number. Flags of 5 read value and bitValues[2], 16
// bytes in all. A field whose bit is clear is left as it was.
QueReadError ReadFrame(kl::ByteReader& in, QUE_FRAME& f) {
    f.frameFlags = in.U32();
    f.ignored = in.U32();
    if (f.frameFlags & 1u) f.value = in.I32();
    if (f.frameFlags & 2u) f.text = ReadText(in);
    for (int bit = 2; bit <= 9; ++bit)
        if (f.frameFlags & (1u << bit)) f.bitValues[bit] = in.I32();
    return in.ok() ? QueReadError::Ok : QueReadError::Truncated;
}

void WriteFrame(kl::ByteWriter& out, const QUE_FRAME& f) {
    out.U32(f.frameFlags);
    out.U32(f.ignored);
    if (f.frameFlags & 1u) out.I32(f.value);
    if (f.frameFlags & 2u) WriteShortString(out, f.text);
    for (int bit = 2; bit <= 9; ++bit)
        if (f.frameFlags & (1u << bit)) out.I32(f.bitValues[bit]);
}

QueReadError ReadFrames(kl::ByteReader& in, std::vector<QUE_FRAME>& frames) {
    const int32_t n = in.I32();
    if (!in.ok()) return QueReadError::Truncated;
    if (!FitCount(in, n, kMinQueFrame, INT32_MAX)) return QueReadError::BadCount;
    frames.resize(static_cast<size_t>(n));
    for (QUE_FRAME& f : frames)
        if (QueReadError e = ReadFrame(in, f); e != QueReadError::Ok) return e;
    return QueReadError::Ok;
}

void WriteFrames(kl::ByteWriter& out, const std::vector<QUE_FRAME>& frames) {
    out.I32(static_cast<int32_t>(frames.size()));
    for (const QUE_FRAME& f : frames) WriteFrame(out, f);
}

// The parts follow in a fixed order that is not that of their bits: picture (7), sound (9), pair
// (0), frames (3), spawns (5), then the single frames (10 to 12). Flags of 0x280 mean a picture
// and then a sound.
QueReadError ReadSequence(kl::ByteReader& in, QUE_SEQUENCE& s) {
    s.flags = in.U32();
    if (s.flags & (1u << 7)) {
        QUE_PICTURE& p = s.picture;
        p.ignored[0] = in.I32();
        p.ignored[1] = in.I32();
        p.path = ReadText(in);
        p.ignored[2] = in.I32();
        p.ignored[3] = in.I32();
        // Taken before group is read, so it is the input position of the group and offset pair;
        // WriteSequence does not store it.
        p.pairPosition = in.position();
        p.group = in.I32();
        p.offset = in.I32();
    }
    if (s.flags & (1u << 9)) {
        s.soundIgnored = in.I32();
        s.sound = ReadText(in);
    }
    if (s.flags & 1u) {
        s.pair[0] = in.I32();
        s.pair[1] = in.I32();
    }
    if (!in.ok()) return QueReadError::Truncated;
    QueReadError e = QueReadError::Ok;
    // ReadFrames can answer BadCount while the reader is still ok, so its result has to be passed
    // on; the in.ok() test at the end would miss it.
    if (s.flags & (1u << 3)) e = ReadFrames(in, s.frames);
    if (e == QueReadError::Ok && (s.flags & (1u << 5))) e = ReadFrames(in, s.spawns);
    if (e != QueReadError::Ok) return e;
    if (s.flags & (1u << 10)) ReadFrame(in, s.frame10);
    if (s.flags & (1u << 11)) ReadFrame(in, s.frame11);
    if (s.flags & (1u << 12)) ReadFrame(in, s.frame12);
    return in.ok() ? QueReadError::Ok : QueReadError::Truncated;
}

// The flags alone decide what is written: frames filled in while bit 3 is clear are left out, and
// an empty list with the bit set goes out as a count of 0.
void WriteSequence(kl::ByteWriter& out, const QUE_SEQUENCE& s) {
    out.U32(s.flags);
    if (s.flags & (1u << 7)) {
        const QUE_PICTURE& p = s.picture;
        out.I32(p.ignored[0]);
        out.I32(p.ignored[1]);
        WriteShortString(out, p.path);
        out.I32(p.ignored[2]);
        out.I32(p.ignored[3]);
        out.I32(p.group);
        out.I32(p.offset);
    }
    if (s.flags & (1u << 9)) {
        out.I32(s.soundIgnored);
        WriteShortString(out, s.sound);
    }
    if (s.flags & 1u) {
        out.I32(s.pair[0]);
        out.I32(s.pair[1]);
    }
    if (s.flags & (1u << 3)) WriteFrames(out, s.frames);
    if (s.flags & (1u << 5)) WriteFrames(out, s.spawns);
    if (s.flags & (1u << 10)) WriteFrame(out, s.frame10);
    if (s.flags & (1u << 11)) WriteFrame(out, s.frame11);
    if (s.flags & (1u << 12)) WriteFrame(out, s.frame12);
}

}  // namespace

// The row must lie in 1 to kQueRowCount, as it picks both the table entry and the value's place.
void QUE_TYPE_RECORD::Set(int row, int32_t value) {
    SetWordBits(*this, row);
    values[row] = value;
    // Merged rather than assigned, so that bits raised by earlier calls stay. On an empty record
    // Set(52, v) makes flags[2] 64, and Set(50, 1) after it makes 65, while values[50] holds 1.
    // The writer therefore takes the word from flags.
    if (row == 50) flags[2] = static_cast<uint32_t>(value) | flags[2];
    if (row == 72) flags[3] = static_cast<uint32_t>(value) | flags[3];
}

void QUE_TYPE_RECORD::SetText(int row, const String& text) {
    SetWordBits(*this, row);
    texts[row] = text;
}

QueReadError ReadQueTypeRecord(kl::ByteReader& in, QUE_TYPE_RECORD& r) {
    r.name = ReadText(in);
    r.flags[0] = in.U32();
    r.flags[1] = in.U32();
    // Only the first two words stand at the head of the record. The others start at zero, so that
    // nothing left in r counts as present before rows 50 and 72 bring them.
    r.flags[2] = r.flags[3] = 0;
    r.side = in.I32();
    r.kind = in.I32();
    if (!in.ok()) return QueReadError::Truncated;
    for (int row = 1; row <= kQueRowCount; ++row) {
        const QUE_ROW& q = kQueRows[row - 1];
        // The Sounds row is entered regardless, because its bit in the table covers list 0 only; a
        // record with list 2 alone would otherwise be misread.
        if (q.form != QueForm::Sounds && !r.Has(row)) continue;
        switch (q.form) {
            case QueForm::I32: r.values[row] = in.I32(); break;
            case QueForm::FlagWord:
                r.values[row] = in.I32();
                r.flags[row == 50 ? 2 : 3] = static_cast<uint32_t>(r.values[row]);
                break;
            case QueForm::Text:
            case QueForm::Picture: r.texts[row] = ReadText(in); break;
            case QueForm::Names: {
                const int32_t n = in.I32();
                if (!in.ok()) return QueReadError::Truncated;
                if (!FitCount(in, n, 1, kMaxQueNames)) return QueReadError::BadCount;
                r.unitNames.resize(static_cast<size_t>(n));
                for (String& s : r.unitNames) s = ReadText(in);
                break;
            }
            case QueForm::Sounds:
                for (int list = 0; list < kSoundListCount; ++list) {
                    if (!((r.flags[2] >> list) & 1u)) continue;
                    const int32_t n = in.I32();
                    if (!in.ok()) return QueReadError::Truncated;
                    if (n < 0) return QueReadError::BadCount;
                    // The count is kept as read, though at most kMaxSoundNames names follow it in
                    // the input.
                    r.soundCounts[list] = n;
                    const int32_t present = n < kMaxSoundNames ? n : kMaxSoundNames;
                    // The number is already within the limit here, so this fails only for lack of
                    // bytes, hence Truncated and not BadCount.
                    if (!FitCount(in, present, 1, kMaxSoundNames)) return QueReadError::Truncated;
                    r.soundNames[list].resize(static_cast<size_t>(present));
                    for (String& s : r.soundNames[list]) s = ReadText(in);
                }
                break;
            case QueForm::Groups: {
                auto& levels = r.groups[row == kGroupMemberRow ? 0 : 1];
                for (auto& level : levels) {
                    const int32_t n = in.I32();
                    if (!in.ok()) return QueReadError::Truncated;
                    if (!FitCount(in, n, kMinQueSubRecord, INT32_MAX)) return QueReadError::BadCount;
                    level.resize(static_cast<size_t>(n));
                    for (TYPE_SUB_RECORD& s : level)
                        if (ReadSubRecord(in, s) != QueReadError::Ok) return QueReadError::Truncated;
                }
                break;
            }
        }
        if (!in.ok()) return QueReadError::Truncated;
    }
    return QueReadError::Ok;
}

void WriteQueTypeRecord(kl::ByteWriter& out, const QUE_TYPE_RECORD& r) {
    WriteShortString(out, r.name);
    out.U32(r.flags[0]);
    out.U32(r.flags[1]);
    out.I32(r.side);
    out.I32(r.kind);
    for (int row = 1; row <= kQueRowCount; ++row) {
        const QUE_ROW& q = kQueRows[row - 1];
        if (q.form != QueForm::Sounds && !r.Has(row)) continue;
        switch (q.form) {
            case QueForm::I32: out.I32(r.values[row]); break;
            case QueForm::FlagWord: out.U32(r.flags[row == 50 ? 2 : 3]); break;
            case QueForm::Text:
            case QueForm::Picture: WriteShortString(out, r.texts[row]); break;
            case QueForm::Names:
                out.I32(static_cast<int32_t>(r.unitNames.size()));
                for (const String& s : r.unitNames) WriteShortString(out, s);
                break;
            case QueForm::Sounds:
                for (int list = 0; list < kSoundListCount; ++list) {
                    // Without row 50 a reader keeps flags[2] at zero and expects no lists, so none
                    // may go out even if bits are set there.
                    if (!r.Has(50) || !((r.flags[2] >> list) & 1u)) continue;
                    const auto& names = r.soundNames[list];
                    // The larger number wins: a count read above kMaxSoundNames is written back
                    // unchanged, and names added without raising soundCounts are still counted.
                    const int32_t count = r.soundCounts[list] > static_cast<int32_t>(names.size())
                                              ? r.soundCounts[list]
                                              : static_cast<int32_t>(names.size());
                    out.I32(count);
                    for (size_t i = 0; i < names.size() && i < kMaxSoundNames; ++i)
                        WriteShortString(out, names[i]);
                }
                break;
            case QueForm::Groups:
                for (const auto& level : r.groups[row == kGroupMemberRow ? 0 : 1]) {
                    out.I32(static_cast<int32_t>(level.size()));
                    for (const TYPE_SUB_RECORD& s : level) WriteSubRecord(out, s);
                }
                break;
        }
    }
}

QueReadError ReadQueExtensionRecord(kl::ByteReader& in, QUE_EXTENSION_RECORD& r) {
    r.setName = ReadText(in);
    r.typeName = ReadText(in);
    r.listName = ReadText(in);
    for (int32_t& v : r.ignored) v = in.I32();
    r.actionNumber = in.I32();
    r.rate = in.I32();
    r.listValue = in.I32();
    r.animation = in.I32();
    const int32_t sequences = in.I32();
    if (!in.ok()) return QueReadError::Truncated;
    if (!FitCount(in, sequences, kMinQueSequence, UINT16_MAX)) return QueReadError::BadCount;
    r.sequences.resize(static_cast<size_t>(sequences));
    for (QUE_SEQUENCE& s : r.sequences)
        if (QueReadError e = ReadSequence(in, s); e != QueReadError::Ok) return e;
    r.animationKind = in.I32();
    // The kind decides the extra field: 2 and 7 bring a number, 3 a text, other kinds nothing.
    if (r.animationKind == 2 || r.animationKind == 7) r.kindValue = in.I32();
    if (r.animationKind == 3) r.kindText = ReadText(in);
    r.commandFlags = in.I32();
    r.value6 = in.I32();
    // Bit 0 of commandFlags puts value4 between value6 and value2: flags of 1 or 3 bring it, 2
    // does not.
    if (r.commandFlags & 1) r.value4 = in.I32();
    r.value2 = in.I32();
    r.text = ReadText(in);
    r.commandPicture = ReadText(in);
    r.commandByte = in.U8();
    for (int32_t& v : r.params) v = in.I32();
    r.hasNext = in.U8();
    r.next = in.I32();
    return in.ok() ? QueReadError::Ok : QueReadError::Truncated;
}

// Follows ReadQueExtensionRecord field by field, the ignored numbers included. The conditions on
// animationKind and commandFlags must be the same in both, or the fields behind them shift.
void WriteQueExtensionRecord(kl::ByteWriter& out, const QUE_EXTENSION_RECORD& r) {
    WriteShortString(out, r.setName);
    WriteShortString(out, r.typeName);
    WriteShortString(out, r.listName);
    for (int32_t v : r.ignored) out.I32(v);
    out.I32(r.actionNumber);
    out.I32(r.rate);
    out.I32(r.listValue);
    out.I32(r.animation);
    out.I32(static_cast<int32_t>(r.sequences.size()));
    for (const QUE_SEQUENCE& s : r.sequences) WriteSequence(out, s);
    out.I32(r.animationKind);
    if (r.animationKind == 2 || r.animationKind == 7) out.I32(r.kindValue);
    if (r.animationKind == 3) WriteShortString(out, r.kindText);
    out.I32(r.commandFlags);
    out.I32(r.value6);
    if (r.commandFlags & 1) out.I32(r.value4);
    out.I32(r.value2);
    WriteShortString(out, r.text);
    WriteShortString(out, r.commandPicture);
    out.U8(r.commandByte);
    for (int32_t v : r.params) out.I32(v);
    out.U8(r.hasNext);
    out.I32(r.next);
}
