/*
 * Sets up the process-wide state that the command stream works on and gives the tests short ways
 * to feed it and to look at what came out. SetUp clears the services, fills the pool by hand and
 * begins the session last; TearDown ends the session first and then takes the rest down. The
 * static helpers reach the one global stream and pool, so they are meant for the time between
 * those two calls. Put() adds records to a slot's packet, Top() reads a unit's queue, and view_
 * and ErrorLog() give back what was reported.
 */
#pragma once
// The command stream's tests: pool 0 with a few units of players 0 and 1, the game's stream
// recording (mode 1, game mode 1), "error.log" in a folder of the test's own and a recording
// view of the session messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "data/error_log.h"
#include "data/game_tables.h"
#include "data/handler_tables.h"
#include "data/object_type.h"
#include "engine/base/byte_io.h"
#include "sim/command_queue.h"
#include "sim/command_stream.h"
#include "sim/game_speed.h"
#include "sim/game_step.h"
#include "sim/object_create.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/session_messages.h"

namespace kl::test {

// Keeps what the session would show as plain strings in the order of the calls, so a test can
// compare whole lists. A chat line "hi" from sender 1 is stored as "1 hi".
class RecordingMessageView : public SessionMessageView {
public:
    void AddChatMessage(const String& line, int sender) override {
        chat.push_back(std::to_string(sender) + " " + line.c_str());
    }
    void AppendMessageHistory(int sender, const String& text) override {
        history.push_back(std::to_string(sender) + " " + text.c_str());
    }
    void ShowStatus(const String& text) override { status.push_back(text.c_str()); }
    void CloseGameMenu() override { ++menus_closed; }
    void SwitchChatInputOff() override { ++chat_off; }
    std::vector<std::string> chat, history, status;
    int menus_closed = 0, chat_off = 0;
};

class StreamTest : public ::testing::Test {
protected:
    static constexpr int kUnits = 8;  // slots 1-8; 1-4 of player 0, 5-8 of player 1

    void SetUp() override {
        // The process id keeps apart test processes that run side by side, and the counter keeps
        // apart the tests of one process, so each reads its own log.
        folder_ = std::filesystem::temp_directory_path() /
                  ("kl_stream_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::create_directories(folder_);
        SetErrorLogFolder((folder_.string() + "/").c_str());
        InitCommandInfoTable(nullptr);
        LayOutGameHandlers(GAME_HANDLER_SET{});
        ResetCommandQueueServices();
        ResetCommandStreamServices();
        ResetSessionMessageServices();
        SetSessionMessageView(&view_);
        InstallCommandStream();
        types_.types.resize(2);
        types_.typeCount = 2;
        types_.types[0].kind = kObjectUnit;
        types_.types[1].kind = kObjectBuilding;
        // types_ dies with the fixture, so the former list is kept for TearDown to put back.
        saved_types_ = GetObjectCreationHooks().types;
        GetObjectCreationHooks().types = &types_;
        CreateObjectPools();
        OBJECT_POOL& pool = *GetPool(kPoolMain);
        for (int slot = 1; slot <= kUnits; ++slot) {
            GAME_OBJECT& o = pool[slot];
            o.inUse = 1;
            o.owner = slot <= 4 ? 0 : 1;
            // The unit points into the vector, so types_.types must not grow after this.
            o.type = &types_.types[0];
            o.creationTick = 0;
            o.queue.reset(new QUEUED_COMMAND[kObjectQueueCapacity]);
        }
        pool[0].inUse = 1;
        pool[0].hidden = 1;
        pool[0].owner = 8;
        // Slot 0 counts too: 8 units make 9.
        pool.count = kUnits + 1;
        GAME_MODE = 1;
        DEMO_SESSION = 0;
        LOCAL_PLAYER = 0;
        GAME_TICK = 100;
        TURN_LENGTH = 4;
        MOUSE_MODE = 0;
        OPEN_MENU = -1;
        MENU_PAUSE = 0;
        for (PLAYER_STATE& record : PLAYERS) {
            ClearPlayerState(record);
            record.state = kPlayerPlaying;
        }
        Stream().BeginSession(1, false, 0);
    }
    // The session goes to mode 0 while the stream and its services are still installed, and the
    // type list is put back after the pools whose units point into it are freed.
    void TearDown() override {
        Stream().BeginSession(0, false, 0);
        SetCommandStream(nullptr);
        SetSessionMessageView(nullptr);
        ResetCommandQueueServices();
        ResetCommandStreamServices();
        ResetSessionMessageServices();
        FreeObjectPools();
        GetObjectCreationHooks().types = saved_types_;
        GAME_TICK = 0;
        SetErrorLogFolder("");
        // With an error code passed in, a folder that cannot be removed does not throw out of the
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    static COMMAND_STREAM& Stream() { return GameCommandStream(); }
    static GAME_OBJECT& Unit(int slot) { return (*GetPool(kPoolMain))[slot]; }
    static TURN_PACKET& Packet(int slot) { return *Stream().packets[static_cast<size_t>(slot)]; }
    // The top is the last entry of the queue. An empty queue answers DefaultCommand, so the
    // reference is valid either way.
    static const QUEUED_COMMAND& Top(int slot) {
        const GAME_OBJECT& o = Unit(slot);
        return o.queueCount > 0 ? o.queue[o.queueCount - 1] : DefaultCommand;
    }
    static QUEUED_COMMAND Command(int32_t code, int32_t x = -1, int32_t y = -1, GAME_OBJECT* target = nullptr) {
        QUEUED_COMMAND c;
        c.code = code;
        c.x = x;
        c.y = y;
        c.target = target;
        return c;
    }
    // Appends a record as it would travel.
    static void Put(int slot, const STREAM_ORDER& record) {
        // The vector may already be longer than the count, so it grows only when full: with size 2
        // and count 2 it becomes 3, and the record goes to index 2.
        TURN_PACKET& p = Packet(slot);
        if (p.records.size() <= p.count) p.records.resize(p.count + 1);
        p.capacity = static_cast<uint32_t>(p.records.size());
        p.records[p.count++] = record;
    }
    static STREAM_ORDER Record(uint16_t object, uint8_t code, int32_t x = -1, int32_t y = -1,
                               uint16_t target = kNoStreamIndex, uint16_t type = kNoStreamIndex) {
        STREAM_ORDER r;
        r.objectIndex = object;
        r.code = code;
        // The default -1 becomes 65535 in 16 bits.
        r.x = static_cast<uint16_t>(x);
        r.y = static_cast<uint16_t>(y);
        r.targetIndex = target;
        r.typeIndex = type;
        return r;
    }
    // A log that was not written reads as an empty string.
    std::string ErrorLog() const {
        std::ifstream in(folder_ / "error.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static std::vector<uint8_t> Bytes(const TURN_PACKET& packet) {
        kl::ByteWriter out;
        WriteTurnPacket(out, packet);
        return out.bytes();
    }

    RecordingMessageView view_;
    OBJECT_TYPE_LIST types_;
    const OBJECT_TYPE_LIST* saved_types_ = nullptr;
    std::filesystem::path folder_;
    static inline int counter_ = 0;
};

}  // namespace kl::test
