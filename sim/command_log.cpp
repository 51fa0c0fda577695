/*
 * Records a game's orders into a history file and plays them back, with a second file for frame
 * bytes and markers. The order file holds a header, the player slots and then a block for each
 * turn that had orders, so those calls must come in that order. Recording appends to the file,
 * while a replay loads it whole into commandBytes and moves readOffset through it. The mode
 * decides which of the two a call does, and a call for the other mode does nothing. When a replay
 * without frame history has used up its data, closing the log turns it into a recording that
 * continues the same file.
 */
#include "sim/command_log.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "data/error_log.h"
#include "engine/base/file_io.h"

namespace {

constexpr size_t kBlockHeadBytes = 12;  // tick, seed, draw sum
constexpr size_t kSlotsBytes = kPlayerSlotBytes * kPlayerSlotCount;
constexpr int32_t kMaxGameMode = 5;

COMMAND_LOG_SERVICES& Services() {
    static COMMAND_LOG_SERVICES services;
    return services;
}

// Both replay modes read alike; they differ when the data runs out, where the second also saves
// the game.
bool IsReplayMode(int32_t mode) { return mode == COMMAND_LOG_REPLAY || mode == COMMAND_LOG_REPLAY_AND_RECORD; }

// Reports the first failure and stays silent after it. The flag also stops later slot and block
// writes, so no block is appended behind a gap; starting a new header or replay clears it.
void ReportWriteFailure(COMMAND_LOG& log) {
    if (log.writeFailed) return;
    log.writeFailed = true;
    WriteErrorLog(String("The command history cannot be written: ") + log.commandLogPath.c_str());
}

void WriteName(kl::ByteWriter& out, const std::string& name) {
    // The length is stored in 16 signed bits, so a longer name is cut to 32767 bytes and the
    // prefix still matches what follows.
    const size_t length = std::min<size_t>(name.size(), INT16_MAX);
    out.I16(static_cast<int16_t>(length));
    out.Bytes(name.data(), length);
}

bool ReadName(kl::ByteReader& in, std::string& name) {
    const int16_t length = in.I16();
    // A negative length is refused before the cast, which would turn it into a huge size. The
    // bytes must be present before the name is copied.
    if (!in.ok() || length < 0 || !in.Require(static_cast<size_t>(length))) return false;
    name.assign(reinterpret_cast<const char*>(in.Current()), static_cast<size_t>(length));
    in.Skip(static_cast<size_t>(length));
    return in.ok();
}

// Puts the value together byte by byte, lowest first, so it works at unaligned places and on any
// byte order: 01 02 00 00 gives 513.
uint32_t LoadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Frees the loaded bytes and resets the read state, but leaves the mode and the paths, so a new
// header can be written straight after it.
void ForgetReplay(COMMAND_LOG& log) {
    log.commandBytes.clear();
    log.commandBytes.shrink_to_fit();
    log.commandLoaded = false;
    log.readOffset = 0;
    log.commandLogLength = 0;
}

// The replay has read all its data and no frame history repeats the rest: record from here on,
// appending to the same file, cut back to the data the replay used.
void TurnReplayIntoRecording(COMMAND_LOG& log) {
    // The save comes first, while the log and the turn packets are still those of the replay.
    if (log.mode == COMMAND_LOG_REPLAY_AND_RECORD) Services().saveReplayEndGame();
    std::error_code error;
    const std::filesystem::path path(log.commandLogPath);
    const auto size = std::filesystem::file_size(path, error);
    // A tail cut off in the middle of a block is removed, since new blocks are appended at the
    // end. If the file has 1000 bytes and whole blocks end at 960, it is cut to 960 and the next
    // block starts there.
    if (!error && size > log.commandLogLength) std::filesystem::resize_file(path, log.commandLogLength, error);
    if (error) ReportWriteFailure(log);
    log.mode = COMMAND_LOG_RECORD;
    Services().resetTurnPackets();
    ForgetReplay(log);
}

bool LoadReplayBytes(COMMAND_LOG& log) {
    // The log is opened again for each turn, so the file is read the first time and later calls
    // return at once.
    if (log.commandLoaded) return true;
    std::vector<uint8_t> bytes;
    if (log.commandLogPath.empty() || !kl::ReadWholeFile(log.commandLogPath, bytes, kHistoryMaxFileBytes)) return false;
    log.commandBytes = std::move(bytes);
    log.commandLoaded = true;
    // Covers the whole file for now; OpenCommandLogForReplay lowers it to the end of the last
    // whole block.
    log.commandLogLength = log.commandBytes.size();
    return true;
}

// The frame history of a replay: the bytes not yet read.
size_t FrameBytesLeft(const COMMAND_LOG& log) { return log.frameBytes.size() - log.framePosition; }

// Looks at the next six-byte marker form, a 16-bit code and a 32-bit tick, without moving on. The
// caller decides whether it really is a marker and then advances framePosition.
bool PeekMarker(const COMMAND_LOG& log, uint16_t& code, int32_t& tick) {
    if (FrameBytesLeft(log) < kFrameMarkerBytes) return false;
    const uint8_t* p = log.frameBytes.data() + log.framePosition;
    code = static_cast<uint16_t>(p[0] | p[1] << 8);
    tick = static_cast<int32_t>(LoadU32(p + 2));
    return true;
}

bool IsMarkerCode(uint16_t code) {
    return code == kMarkerDraw || code == kMarkerPopup || code == kMarkerInput || code == kMarkerTurnWait;
}

void WriteFrameBytes(COMMAND_LOG& log, const void* data, size_t size) {
    if (log.frameFile == nullptr) return;
    // The file is closed on the first failed write. With frameFile null, later calls return at the
    // top, so the error is reported once.
    if (std::fwrite(data, 1, size, log.frameFile) != size) {
        WriteErrorLog(String("The frame history cannot be written: ") + log.frameLogPath.c_str());
        std::fclose(log.frameFile);
        log.frameFile = nullptr;
    }
}

}  // namespace

COMMAND_LOG_SERVICES& GetCommandLogServices() { return Services(); }
void ResetCommandLogServices() { Services() = COMMAND_LOG_SERVICES{}; }

COMMAND_LOG::~COMMAND_LOG() {
    if (frameFile != nullptr) std::fclose(frameFile);
}

COMMAND_LOG& GameCommandLog() {
    static COMMAND_LOG log;
    return log;
}

void SetCommandLogPaths(COMMAND_LOG& log, std::string command_path, std::string frame_path) {
    log.commandLogPath = std::move(command_path);
    log.frameLogPath = std::move(frame_path);
}

bool IsReplayingCommandLog(const COMMAND_LOG& log) { return IsReplayMode(log.mode); }

COMMAND_LOG_CHOICE ChooseCommandLogMode(const GAME_CONFIG_VALUES& config, int32_t game_mode,
                                        bool frame_file_exists) {
    COMMAND_LOG_CHOICE choice;
    const int32_t mode = config.commandLogMode;
    // A configured value outside the known modes turns the history off.
    choice.mode = mode >= COMMAND_LOG_NONE && mode <= COMMAND_LOG_REPLAY_AND_RECORD ? mode : COMMAND_LOG_NONE;
    choice.frameLogOn = config.inputLog;
    // With the menus installed the configured modes are overridden: games are recorded without
    // frame history, and game mode 5 replays. That replay uses the frame file if there is one and
    // otherwise asks for the history menu.
    if (config.menusInstalled) {
        choice.mode = COMMAND_LOG_RECORD;
        choice.frameLogOn = false;
        if (game_mode == kMaxGameMode) {
            choice.mode = COMMAND_LOG_REPLAY;
            choice.frameLogOn = frame_file_exists;
            choice.openHistoryMenu = !frame_file_exists;
        }
    }
    return choice;
}

// Checks a name read from a file before it is used as part of a path. Control bytes, colons, a
// leading separator and parent folder steps are refused; an empty name passes.
bool IsSafeHistoryName(std::string_view name, bool may_have_folders) {
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
        if (c == ':') return false;  // a drive or a stream name
        if (!may_have_folders && (c == '/' || c == '\\')) return false;
    }
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        // Compares whole pieces between separators, so "maps/../x" is refused while "a..b" passes.
        // The loop also runs for the piece after the last separator, which catches "a/..".
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// The order of the fields is the file format; ReadCommandLogHeaderBytes must read them in the same
// order.
void WriteCommandLogHeaderBytes(kl::ByteWriter& out, const COMMAND_LOG_HEADER& header) {
    out.I32(header.seed);
    out.I32(header.gameMode);
    WriteName(out, header.mapPath);
    WriteName(out, header.campaign);
    WriteName(out, header.mission);
    out.I32(header.localPlayer);
}

bool ReadCommandLogHeaderBytes(kl::ByteReader& in, COMMAND_LOG_HEADER& header) {
    // Fills a local header and hands it over at the end, so a refused one leaves the caller's
    // values untouched.
    COMMAND_LOG_HEADER read;
    read.seed = in.I32();
    read.gameMode = in.I32();
    if (!ReadName(in, read.mapPath) || !ReadName(in, read.campaign) || !ReadName(in, read.mission)) return false;
    read.localPlayer = in.I32();
    // The game mode must be 0 to 5 and the local player must be one of the history's slots,
    // because both are taken over into the session.
    if (!in.ok() || read.gameMode < 0 || read.gameMode > kMaxGameMode || read.localPlayer < 0 ||
        read.localPlayer >= kHistoryPlayerSlots)
        return false;
    if (!IsSafeHistoryName(read.mapPath, true) || !IsSafeHistoryName(read.campaign, false) ||
        !IsSafeHistoryName(read.mission, false))
        return false;
    header = std::move(read);
    return true;
}

void WriteCommandLogSlotBytes(kl::ByteWriter& out, std::span<const PLAYER_SLOT, kPlayerSlotCount> slots) {
    for (const PLAYER_SLOT& slot : slots) WritePlayerSlot(out, slot);
}

bool ReadCommandLogSlotBytes(kl::ByteReader& in, std::span<PLAYER_SLOT, kPlayerSlotCount> slots) {
    if (!in.Require(kSlotsBytes)) return false;
    // The slots are read aside and copied when all have been accepted, so the caller does not get
    // a half-read set.
    std::array<PLAYER_SLOT, kPlayerSlotCount> read;
    for (PLAYER_SLOT& slot : read)
        if (!ReadPlayerSlot(in, slot)) return false;
    std::copy(read.begin(), read.end(), slots.begin());
    return true;
}

// Open is a state and not a file handle: the writers append by path. In a replay it stays closed
// when the file cannot be loaded.
void OpenCommandLog(COMMAND_LOG& log) {
    if (log.mode == COMMAND_LOG_NONE) return;
    if (IsReplayMode(log.mode) && !LoadReplayBytes(log)) return;
    log.commandOpen = true;
}

void CloseCommandLog(COMMAND_LOG& log) {
    if (!log.commandOpen) return;
    log.commandOpen = false;
    // Each close is where the end of a replay is noticed. Until readOffset reaches
    // commandLogLength the log stays in replay mode.
    if (!IsReplayMode(log.mode) || log.readOffset < log.commandLogLength) return;
    // With the frame history the replay goes on without recorded orders: later reads find the end.
    if (log.frameLogOn) return;
    TurnReplayIntoRecording(log);
}

void WriteCommandLogHeader(COMMAND_LOG& log, const COMMAND_LOG_HEADER& header) {
    if (log.mode == COMMAND_LOG_NONE) return;
    // A new header replaces the whole file, so bytes loaded from the old one no longer describe
    // it.
    ForgetReplay(log);
    log.writeFailed = false;
    kl::ByteWriter out;
    WriteCommandLogHeaderBytes(out, header);
    if (log.commandLogPath.empty() || !kl::WriteFileReplacing(log.commandLogPath, out.bytes().data(), out.size()))
        ReportWriteFailure(log);
}

// The header works both ways: a good file overwrites it, and otherwise the caller's values become
// the header of a new recording. The result tells which of the two happened.
bool OpenCommandLogForReplay(COMMAND_LOG& log, COMMAND_LOG_HEADER& header) {
    if (!IsReplayMode(log.mode)) return false;
    ForgetReplay(log);
    log.writeFailed = false;
    if (LoadReplayBytes(log)) {
        kl::ByteReader in(log.commandBytes.data(), log.commandBytes.size());
        COMMAND_LOG_HEADER read;
        if (ReadCommandLogHeaderBytes(in, read) && in.Require(kSlotsBytes)) {
            header = std::move(read);
            log.readOffset = in.position();
            // readOffset stops before the slots, which ReadCommandLogSlots reads next. The end is
            // searched from behind them, so a block cut short at the end of the file is left out
            // of the replay.
            log.commandLogLength = FindWholeBlocksEnd(log.commandBytes, in.position() + kSlotsBytes);
            log.commandOpen = true;
            // At least the slots are still unread here, so this close cannot yet turn the replay
            // into a recording.
            CloseCommandLog(log);
            return IsReplayMode(log.mode);
        }
        WriteErrorLog(String("The command history is damaged and is recorded anew: ") + log.commandLogPath.c_str());
        ForgetReplay(log);
    }
    // Reached for a missing file as well as a damaged one; the damaged one has been reported
    // above.
    log.mode = COMMAND_LOG_RECORD;
    Services().resetTurnPackets();
    WriteCommandLogHeader(log, header);
    return false;
}

void WriteCommandLogSlots(COMMAND_LOG& log, std::span<const PLAYER_SLOT, kPlayerSlotCount> slots) {
    // Slots are appended, so this must follow the header directly, before the first turn block.
    if (log.mode != COMMAND_LOG_RECORD || log.writeFailed) return;
    kl::ByteWriter out;
    WriteCommandLogSlotBytes(out, slots);
    if (!kl::AppendToFile(log.commandLogPath, out.bytes().data(), out.size())) ReportWriteFailure(log);
}

bool ReadCommandLogSlots(COMMAND_LOG& log, std::span<PLAYER_SLOT, kPlayerSlotCount> slots) {
    if (!IsReplayMode(log.mode)) return false;
    OpenCommandLog(log);
    if (!log.commandOpen) return false;
    const size_t end = std::min(log.commandLogLength, log.commandBytes.size());
    bool read = false;
    if (log.readOffset <= end) {
        kl::ByteReader in(log.commandBytes.data() + log.readOffset, end - log.readOffset);
        read = ReadCommandLogSlotBytes(in, slots);
        if (read) log.readOffset += kSlotsBytes;
    }
    // A history with slots but no turns is used up here, so without frame history this close
    // already switches to recording. The caller has to look at the mode again.
    CloseCommandLog(log);
    return read;
}

void WriteTurnBlockBytes(kl::ByteWriter& out, int32_t tick, int32_t seed, int32_t draw_sum,
                         std::span<const std::span<const uint8_t>, kHistoryPlayerSlots> packets) {
    // The head is held back until a packet with records turns up, so a turn without orders leaves
    // no bytes at all.
    bool head = false;
    for (const std::span<const uint8_t> packet : packets) {
        if (packet.size() < kHistoryPacketHeadBytes) continue;
        // Never more records than the bytes handed in hold.
        const uint32_t room = static_cast<uint32_t>((packet.size() - kHistoryPacketHeadBytes) / kHistoryRecordBytes);
        // The smaller of the claimed count and the records present is used: a packet that claims
        // 10 but holds 4 is written with 4.
        const uint32_t count = std::min(LoadU32(packet.data() + 9), room);
        if (count == 0) continue;
        if (!head) {
            out.I32(tick);
            out.I32(seed);
            out.I32(draw_sum);
            head = true;
        }
        const uint32_t size = kHistoryPacketHeadBytes + kHistoryRecordBytes * count;
        out.I32(static_cast<int32_t>(size));
        const size_t at = out.size();
        out.Bytes(packet.data(), size);
        // The copied packet still carries its old count. It is corrected in the output because the
        // reader refuses a count that does not match the size.
        StoreU32(out.bytes().data() + at + 9, count);
    }
    if (head) out.I32(kHistoryBlockEnd);
}

void WriteTurnBlock(COMMAND_LOG& log, int32_t tick, int32_t seed, int32_t draw_sum,
                    std::span<const std::span<const uint8_t>, kHistoryPlayerSlots> packets) {
    if (log.mode != COMMAND_LOG_RECORD || log.writeFailed) return;
    kl::ByteWriter out;
    WriteTurnBlockBytes(out, tick, seed, draw_sum, packets);
    // An empty turn is not written, and the reader sees no block for that tick.
    if (out.size() == 0) return;
    if (!kl::AppendToFile(log.commandLogPath, out.bytes().data(), out.size())) ReportWriteFailure(log);
}

bool ReadTurnBlockBytes(std::span<const uint8_t> data, size_t& offset, HISTORY_BLOCK& block) {
    if (offset > data.size()) return false;
    kl::ByteReader in(data.data() + offset, data.size() - offset);
    // Offset and block change at the end alone, so after a failure the caller can tell from the
    // unmoved offset that nothing was read.
    HISTORY_BLOCK read;
    read.tick = in.I32();
    read.seed = in.I32();
    read.drawSum = in.I32();
    if (!in.ok()) return false;
    for (;;) {
        const int32_t size = in.I32();
        if (!in.ok()) return false;
        if (size == kHistoryBlockEnd) break;
        if (size < static_cast<int32_t>(kHistoryPacketHeadBytes)) return false;
        const uint32_t bytes = static_cast<uint32_t>(size);
        // The size must be the head plus whole records and must fit in what is left. This check
        // has to stay ahead of the loads below, which read the head without further tests.
        if ((bytes - kHistoryPacketHeadBytes) % kHistoryRecordBytes != 0 || bytes > in.remaining()) return false;
        const uint8_t* p = in.Current();
        const uint32_t header = LoadU32(p + 1);
        const uint32_t capacity = LoadU32(p + 5);
        const uint32_t count = LoadU32(p + 9);
        // The count is stored twice, as a field and through the size, and both must agree.
        if (count != (bytes - kHistoryPacketHeadBytes) / kHistoryRecordBytes || capacity < count) return false;
        HISTORY_PACKET packet;
        // The low three bits give a slot from 0 to 7, for example 26 & 7 = 2. The header word is
        // then rewritten with the slot alone, so the other bits from the file go no further.
        packet.slot = static_cast<int>(header & 7);
        packet.bytes.assign(p, p + bytes);
        packet.bytes[0] = 8;
        StoreU32(packet.bytes.data() + 1, static_cast<uint32_t>(packet.slot));
        // A claimed capacity only sizes the block the packet goes into; keep it within reason.
        StoreU32(packet.bytes.data() + 5, std::max(count, std::min(capacity, kHistoryMaxPacketRecords)));
        read.packets.push_back(std::move(packet));
        in.Skip(bytes);
    }
    offset += in.position();
    block = std::move(read);
    return true;
}

// Walks over the sizes without decoding packets and returns the end of the last whole block. With
// blocks ending at 400 and 700 and a third one cut at 760, the answer is 700.
size_t FindWholeBlocksEnd(std::span<const uint8_t> data, size_t offset) {
    while (offset < data.size()) {
        size_t at = offset;
        if (data.size() - at < kBlockHeadBytes) return offset;
        at += kBlockHeadBytes;
        for (;;) {
            if (data.size() - at < 4) return offset;
            const int32_t size = static_cast<int32_t>(LoadU32(data.data() + at));
            at += 4;
            if (size == kHistoryBlockEnd) break;
            // A malformed block is the reader's to refuse; only a cut ends the data early.
            if (size < static_cast<int32_t>(kHistoryPacketHeadBytes) ||
                (static_cast<uint32_t>(size) - kHistoryPacketHeadBytes) % kHistoryRecordBytes != 0)
                return data.size();
            // Compares with the bytes left instead of adding to the position, so a huge size
            // cannot overflow.
            if (static_cast<size_t>(size) > data.size() - at) return offset;
            at += static_cast<size_t>(size);
        }
        offset = at;
    }
    return std::min(offset, data.size());
}

// kNone means nothing is due yet. A mismatch has two forms: with readOffset unmoved the block was
// late or malformed and is not returned; with readOffset moved it was read, but its seed or draw
// sum differs. Callers compare the offset to tell them apart.
HISTORY_READ ReadNextTurnBlock(COMMAND_LOG& log, int32_t tick, int32_t seed, int32_t draw_sum, int32_t game_mode,
                               HISTORY_BLOCK& block) {
    if (!IsReplayMode(log.mode) || !log.commandLoaded) return HISTORY_READ::kNone;
    const std::span<const uint8_t> data(log.commandBytes.data(), std::min(log.commandLogLength, log.commandBytes.size()));
    if (log.readOffset >= data.size() || data.size() - log.readOffset < 4) return HISTORY_READ::kNone;
    const int32_t block_tick = static_cast<int32_t>(LoadU32(data.data() + log.readOffset));
    // A block of a later tick stays in place until the game gets there.
    if (block_tick > tick) return HISTORY_READ::kNone;
    size_t offset = log.readOffset;
    HISTORY_BLOCK read;
    // A block of an earlier tick was never executed here: the replay is behind the recording.
    if (block_tick < tick || !ReadTurnBlockBytes(data, offset, read)) return HISTORY_READ::kMismatch;
    log.readOffset = offset;
    // In game modes 2 and 3 the draw sum is not compared, and the seed alone decides.
    const bool check_draw_sum = game_mode != 2 && game_mode != 3;
    const bool out_of_step = read.seed != seed || (check_draw_sum && read.drawSum != draw_sum);
    block = std::move(read);
    return out_of_step ? HISTORY_READ::kMismatch : HISTORY_READ::kRead;
}

// Gathers all blocks of the tick before any of them runs, so each is checked against the same seed
// and draw sum.
HISTORY_TURN ReadTurnBlocks(COMMAND_LOG& log, int32_t tick, int32_t seed, int32_t draw_sum, int32_t game_mode) {
    HISTORY_TURN turn;
    for (;;) {
        HISTORY_BLOCK block;
        const size_t before = log.readOffset;
        const HISTORY_READ read = ReadNextTurnBlock(log, tick, seed, draw_sum, game_mode, block);
        if (read == HISTORY_READ::kNone) break;
        // A failed check still runs its block; a malformed one (nothing read) runs nothing.
        if (log.readOffset != before) turn.blocks.push_back(std::move(block));
        turn.result = read;
        if (read == HISTORY_READ::kMismatch) break;
    }
    return turn;
}

void OpenFrameLog(COMMAND_LOG& log) {
    if (!log.frameLogOn || log.mode == COMMAND_LOG_NONE || log.frameOpen) return;
    log.frameBytes.clear();
    log.framePosition = 0;
    // Recording empties an existing file as it opens it, while a replay reads the file whole into
    // memory.
    if (log.mode == COMMAND_LOG_RECORD) {
        log.frameFile = log.frameLogPath.empty() ? nullptr : std::fopen(log.frameLogPath.c_str(), "wb");
        log.frameOpen = log.frameFile != nullptr;
    } else {
        log.frameOpen = !log.frameLogPath.empty() && kl::ReadWholeFile(log.frameLogPath, log.frameBytes, kHistoryMaxFileBytes);
    }
    // Switching the flag off after a failed open matters beyond this file: while it is set,
    // CloseCommandLog keeps a finished replay from becoming a recording.
    if (!log.frameOpen) log.frameLogOn = 0;
}

void CloseFrameLog(COMMAND_LOG& log) {
    if (log.frameFile != nullptr) std::fclose(log.frameFile);
    log.frameFile = nullptr;
    log.frameBytes.clear();
    log.frameBytes.shrink_to_fit();
    log.framePosition = 0;
    log.frameOpen = false;
    // Once the flag is off, the next close of the order log may turn a finished replay into a
    // recording.
    log.frameLogOn = 0;
}

// Returns the byte the frame should use: the live one when recording or when no recorded byte is
// available, and the recorded one in a replay.
uint8_t FrameLogStep(COMMAND_LOG& log, int32_t tick, uint8_t pattern) {
    if (!log.frameLogOn || !log.frameOpen) return pattern;
    if (log.mode == COMMAND_LOG_RECORD) {
        WriteFrameBytes(log, &pattern, 1);
        return pattern;
    }
    if (!IsReplayMode(log.mode)) return pattern;
    uint16_t code = 0;
    int32_t marker_tick = 0;
    // Passes markers up to this tick that nobody took. At tick 50 a marker of tick 48 is skipped
    // and the byte behind it is returned, while one of tick 51 stays.
    while (PeekMarker(log, code, marker_tick) && IsMarkerCode(code) && marker_tick <= tick)
        log.framePosition += kFrameMarkerBytes;
    if (FrameBytesLeft(log) == 0) return pattern;
    const uint8_t recorded = log.frameBytes[log.framePosition];
    // Anything else here is a marker of a later tick: it stays for its frame.
    if (recorded > 1) return pattern;
    ++log.framePosition;
    return recorded;
}

void WriteFrameMarker(COMMAND_LOG& log, uint16_t code, int32_t tick) {
    if (!log.frameLogOn || log.mode != COMMAND_LOG_RECORD) return;
    // The low byte of the code goes first, as PeekMarker expects. In the file, a first byte above
    // 1 is what sets a marker apart from a frame byte.
    uint8_t bytes[kFrameMarkerBytes] = {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
    StoreU32(bytes + 2, static_cast<uint32_t>(tick));
    WriteFrameBytes(log, bytes, sizeof bytes);
}

bool CheckFrameMarker(COMMAND_LOG& log, uint16_t code, int32_t tick) {
    if (!log.frameLogOn || !IsReplayMode(log.mode)) return false;
    uint16_t read_code = 0;
    int32_t read_tick = 0;
    // Code and tick must both match before the marker is used up; otherwise it stays for a later
    // call or for FrameLogStep to pass over.
    if (!PeekMarker(log, read_code, read_tick) || read_code != code || read_tick != tick) return false;
    log.framePosition += kFrameMarkerBytes;
    return true;
}

// In a replay the recorded marker decides and the live rule is ignored, so the event falls on the
// same tick as in the recording. When recording, the rule decides and a marker is written if it
// says yes.
bool FrameMarkerEvent(COMMAND_LOG& log, uint16_t code, int32_t tick, bool by_own_rule) {
    if (!log.frameLogOn) return by_own_rule;
    if (IsReplayMode(log.mode)) return CheckFrameMarker(log, code, tick);
    if (by_own_rule) WriteFrameMarker(log, code, tick);
    return by_own_rule;
}
