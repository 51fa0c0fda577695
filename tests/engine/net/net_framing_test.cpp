/*
 * Checks how a byte stream is cut into messages, how the buffer behind it stores and releases
 * bytes, and how an outgoing message is laid out. No real connection is used: the framing tests
 * build message bytes, pass them to ReceiveStream through a read function that plays the socket,
 * and look at what the recording handler got, at the result and at the receive buffer. How the
 * bytes are divided among the reads must not change what is delivered. The later tests call the
 * buffer and the message builder directly.
 */
#include "net_test_support.h"

#include "engine/net/net_buffer.h"
#include "engine/net/net_message.h"
#include "engine/net/net_socket_windows.h"
#include "engine/net/network.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

using nettest::Delivered;
using nettest::MakeMessage;
using nettest::Pattern;
using nettest::RecordingHandler;

// A socket that is never opened: bytes reach it through ReceiveStream as if read from a stream.
struct FramingFixture {
    // Declared before the socket and so destroyed after it, which keeps the socket's handler
    // pointer valid until the socket is gone.
    RecordingHandler handler;
    GNetSocketWindows socket;

    FramingFixture() {
        socket.handler = &handler;
        socket.id = 7;
    }

    // One arrival of bytes, handed over as the layer asks for them (possibly over several passes).
    NET_RECEIVE_RESULT Arrive(const uint8_t* bytes, size_t size) {
        size_t given = 0;
        NET_RECEIVE_RESULT result = NET_RECEIVE_OPEN;
        // The pass limit keeps a layer that stops taking bytes from hanging the test. An empty
        // arrival still makes one pass, in which a read finds nothing to give.
        for (int pass = 0; pass < 10000 && result == NET_RECEIVE_OPEN; ++pass) {
            result = socket.ReceiveStream([&](uint8_t* into, int room) {
                // A used-up arrival must answer kNetReadWouldBlock: a 0 would mean that the peer
                // has closed and would end the stream.
                if (given == size) return kNetReadWouldBlock;
                const size_t count = std::min(size - given, static_cast<size_t>(room));
                std::memcpy(into, bytes + given, count);
                given += count;
                return static_cast<int>(count);
            });
            if (given == size) break;
        }
        return result;
    }
    NET_RECEIVE_RESULT Arrive(const std::vector<uint8_t>& bytes) { return Arrive(bytes.data(), bytes.size()); }
};

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

void ExpectDelivered(const Delivered& d, int value, int type, const std::vector<uint8_t>& payload) {
    EXPECT_EQ(d.value, value);
    EXPECT_EQ(d.type, type);
    EXPECT_EQ(d.payload, payload);
    EXPECT_EQ(d.service, type == kNetServiceType);
}

TEST(NetFraming, MessageOf28BytesIsDeliveredWhenItsLastByteArrives) {
    FramingFixture f;
    const auto message = MakeMessage(-5, 3, {});
    // The bare header: 16 identification bytes and three 4-byte integers for value, type and
    // payload length.
    ASSERT_EQ(message.size(), 28u);
    EXPECT_EQ(f.Arrive(message.data(), 27), NET_RECEIVE_OPEN);
    EXPECT_TRUE(f.handler.delivered.empty());
    EXPECT_EQ(f.Arrive(message.data() + 27, 1), NET_RECEIVE_OPEN);
    ASSERT_EQ(f.handler.delivered.size(), 1u);
    const Delivered& d = f.handler.delivered[0];
    ExpectDelivered(d, -5, 3, {});
    EXPECT_EQ(d.socketId, 7);
    EXPECT_EQ(d.sender, std::vector<uint8_t>(message.begin(), message.begin() + 16));
    EXPECT_FALSE(d.hadPeer);  // a TCP socket keeps no peer address
    EXPECT_EQ(f.socket.receiveBuffer.Waiting(), 0);
    EXPECT_EQ(f.socket.receiveBuffer.offset, 0);
}

TEST(NetFraming, TwoMessagesAndAPartialThirdInOneRead) {
    FramingFixture f;
    const auto first = MakeMessage(1, 20, Pattern(10, 1));
    const auto second = MakeMessage(2, 21, {});
    const auto third = MakeMessage(3, 22, Pattern(50, 3));
    const auto arrival = Join({first, second, std::vector<uint8_t>(third.begin(), third.begin() + 40)});
    f.Arrive(arrival);
    ASSERT_EQ(f.handler.delivered.size(), 2u);
    ExpectDelivered(f.handler.delivered[0], 1, 20, Pattern(10, 1));
    ExpectDelivered(f.handler.delivered[1], 2, 21, {});
    // The first two messages, 38 and 28 bytes, are gone. The 40 left are the third's header and 12
    // of its 50 payload bytes; the next arrival brings the other 38.
    EXPECT_EQ(f.socket.receiveBuffer.Waiting(), 40);
    f.Arrive(third.data() + 40, third.size() - 40);
    ASSERT_EQ(f.handler.delivered.size(), 3u);
    ExpectDelivered(f.handler.delivered[2], 3, 22, Pattern(50, 3));
}

struct Expected {
    int value;
    int type;
    std::vector<uint8_t> payload;
};

std::vector<Expected> MixedMessages() {
    // Covers empty payloads, negative numbers, and service messages next to ordinary ones. With
    // headers the sizes are 28, 33, 128, 28 and 89, a stream of 306 bytes.
    return {{0, 0, {}}, {-1, kNetServiceType, Pattern(5, 9)}, {100, 4, Pattern(100, 4)},
            {7, kNetServiceType, {}}, {1 << 30, -9, Pattern(61, 2)}};
}

std::vector<uint8_t> StreamOf(const std::vector<Expected>& messages) {
    std::vector<uint8_t> stream;
    for (const auto& m : messages) {
        const auto bytes = MakeMessage(m.value, m.type, m.payload);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    return stream;
}

void ExpectAll(const RecordingHandler& handler, const std::vector<Expected>& expected) {
    ASSERT_EQ(handler.delivered.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ExpectDelivered(handler.delivered[i], expected[i].value, expected[i].type, expected[i].payload);
}

TEST(NetFraming, StreamSplitAtEveryByteGivesTheSameMessages) {
    const auto expected = MixedMessages();
    const auto stream = StreamOf(expected);
    // Both ends are included: at 0 and at the full size one of the two arrivals is empty, which
    // must change nothing. In between, the cut falls inside headers, inside payloads and exactly
    // between messages.
    for (size_t split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE(split);
        FramingFixture f;
        f.Arrive(stream.data(), split);
        f.Arrive(stream.data() + split, stream.size() - split);
        ExpectAll(f.handler, expected);
        EXPECT_EQ(f.socket.receiveBuffer.Waiting(), 0);
    }
}

TEST(NetFraming, StreamArrivingOneByteAtATime) {
    const auto expected = MixedMessages();
    const auto stream = StreamOf(expected);
    FramingFixture f;
    // What has been gathered of a message must survive from one ReceiveStream call to the next,
    // here over 306 of them.
    for (size_t i = 0; i < stream.size(); ++i) f.Arrive(&stream[i], 1);
    ExpectAll(f.handler, expected);
}

TEST(NetFraming, OnlyTypeFourteenIsAServiceMessage) {
    for (int type : {kNetServiceType - 1, kNetServiceType, kNetServiceType + 1, 0, -14, kNetConnectType}) {
        SCOPED_TRACE(type);
        FramingFixture f;
        f.Arrive(MakeMessage(42, type, Pattern(9, 5)));
        ASSERT_EQ(f.handler.delivered.size(), 1u);
        const Delivered& d = f.handler.delivered[0];
        EXPECT_EQ(d.service, type == kNetServiceType);
        EXPECT_EQ(d.value, 42);
        EXPECT_EQ(d.payload, Pattern(9, 5));
        if (!d.service) {
            EXPECT_EQ(d.type, type);
            EXPECT_EQ(d.socketId, 7);
        }
    }
}

TEST(NetFraming, NegativeOrHugePayloadLengthBreaksTheStreamWithoutAllocating) {
    // The values catch different mistakes. With -28 the header and payload add up to 0, so a
    // reader going by the total would never move on. INT_MAX - 27 is the smallest length that
    // overflows an int once the 28 header bytes are added, and kNetMaxPayload + 1 is the first
    // past the limit.
    for (int32_t length : {-1, -28, INT_MIN, kNetMaxPayload + 1, INT_MAX, INT_MAX - 27}) {
        SCOPED_TRACE(length);
        FramingFixture f;
        const auto good = MakeMessage(1, 2, Pattern(3, 1));
        const auto bad = MakeMessage(9, 2, Pattern(64, 2), length);
        // One bad length ends the whole stream: without a usable length the start of the next
        // message is unknown, so the good one behind is dropped too.
        EXPECT_EQ(f.Arrive(Join({good, bad, good})), NET_RECEIVE_BAD_MESSAGE);
        ASSERT_EQ(f.handler.delivered.size(), 1u);  // what came before the bad header, nothing after
        EXPECT_EQ(f.socket.receiveBuffer.Waiting(), 0);
        EXPECT_LE(f.socket.receiveBuffer.capacity, 64 * 1024);
    }
}

TEST(NetFraming, LargeAnnouncedLengthCostsOnlyWhatArrives) {
    FramingFixture f;
    const auto header = MakeMessage(1, 2, Pattern(100000, 7), kNetMaxPayload);
    EXPECT_EQ(f.Arrive(header), NET_RECEIVE_OPEN);
    EXPECT_TRUE(f.handler.delivered.empty());
    // The bound follows the bytes received, not the length announced: twice the 100028 that
    // arrived plus 16 KiB, 216440 in all, which leaves room for growth by doubling.
    EXPECT_LE(f.socket.receiveBuffer.capacity, 2 * 100028 + 16 * 1024);
}

TEST(NetFraming, MessagesUpToTheCapPassAndTheBufferStaysCapped) {
    FramingFixture f;
    const auto big = MakeMessage(5, 6, Pattern(kNetMaxPayload, 11));
    const auto small = MakeMessage(8, 9, Pattern(3, 12));
    // Arrivals of 64 KiB, the last one running into the next message.
    const auto stream = Join({small, big, small});
    for (size_t at = 0; at < stream.size(); at += 65536)
        EXPECT_EQ(f.Arrive(stream.data() + at, std::min<size_t>(65536, stream.size() - at)), NET_RECEIVE_OPEN);
    ASSERT_EQ(f.handler.delivered.size(), 3u);
    EXPECT_EQ(f.handler.delivered[1].payload, Pattern(kNetMaxPayload, 11));
    EXPECT_EQ(f.handler.delivered[2].payload, Pattern(3, 12));
    // Room for one full message is all the buffer may take, even with bytes of the next message
    // arriving right behind the big one.
    EXPECT_LE(f.socket.receiveBuffer.capacity, kNetMaxMessage);
}

TEST(NetFraming, PeerCloseOrReadFailureEndsTheStreamAfterDelivering) {
    for (int answer : {0, kNetReadFailed}) {
        SCOPED_TRACE(answer);
        FramingFixture f;
        // A read that fills all the room is followed by another in the same pass.
        std::vector<uint8_t> message;
        const auto result = f.socket.ReceiveStream([&](uint8_t* into, int room) {
            if (!message.empty()) return answer;
            // Sized so that the message, with its 28 header bytes, fills the room exactly. After a
            // shorter read the pass would end, and the second answer would not be met in this
            // call.
            message = MakeMessage(1, 2, Pattern(static_cast<size_t>(room) - 28, 1));
            std::memcpy(into, message.data(), message.size());
            return room;
        });
        EXPECT_EQ(result, NET_RECEIVE_CLOSED);
        ASSERT_EQ(f.handler.delivered.size(), 1u);
        EXPECT_EQ(f.handler.delivered[0].payload.size() + 28, message.size());
    }
}

TEST(NetFraming, ShortReadEndsThePassAndTheCloseComesWithTheNext) {
    FramingFixture f;
    const auto message = MakeMessage(1, 2, Pattern(30, 1));
    int reads = 0;
    const auto reader = [&](uint8_t* into, int) {
        // The first read gives 58 bytes, less than the room, so the layer must not ask again in
        // that pass. The 0 is met only by the next ReceiveStream.
        if (reads++ > 0) return 0;
        std::memcpy(into, message.data(), message.size());
        return static_cast<int>(message.size());
    };
    EXPECT_EQ(f.socket.ReceiveStream(reader), NET_RECEIVE_OPEN);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(f.handler.delivered.size(), 1u);
    EXPECT_EQ(f.socket.ReceiveStream(reader), NET_RECEIVE_CLOSED);
}

TEST(NetBuffer, PartialSendLeavesTheRestForTheNextWrite) {
    NET_BUFFER buffer;
    ASSERT_TRUE(buffer.Store(Pattern(40, 1).data(), 40));
    buffer.Consume(10);
    EXPECT_EQ(buffer.offset, 10);
    // The length is the end of the stored bytes, not the count waiting: consuming moves only the
    // offset, and 40 - 10 = 30 bytes wait. Using up the last of them sets both back to 0.
    EXPECT_EQ(buffer.length, 40);
    buffer.Consume(30);
    EXPECT_EQ(buffer.offset, 0);
    EXPECT_EQ(buffer.length, 0);
}

TEST(NetBuffer, StoreAppendsBehindWaitingBytes) {
    NET_BUFFER buffer;
    const auto first = Pattern(40, 1);
    const auto second = Pattern(100000, 2);
    ASSERT_TRUE(buffer.Store(first.data(), 40));
    buffer.Consume(10);
    ASSERT_TRUE(buffer.Store(second.data(), static_cast<int>(second.size())));
    ASSERT_EQ(buffer.Waiting(), 30 + 100000);
    std::vector<uint8_t> waiting(buffer.data.get() + buffer.offset, buffer.data.get() + buffer.length);
    EXPECT_EQ(std::vector<uint8_t>(waiting.begin(), waiting.begin() + 30),
              std::vector<uint8_t>(first.begin() + 10, first.end()));
    EXPECT_EQ(std::vector<uint8_t>(waiting.begin() + 30, waiting.end()), second);
}

TEST(NetBuffer, StoreRefusesNegativeCountsAndPassingTheCap) {
    NET_BUFFER buffer;
    const uint8_t byte = 1;
    EXPECT_FALSE(buffer.Store(&byte, -1));
    EXPECT_TRUE(buffer.Store(&byte, 1));
    std::vector<uint8_t> rest(kNetMaxSendBuffer);
    // The cap counts what already waits: 1 + kNetMaxSendBuffer is one too many, and the refusal
    // must leave the buffer as it was. One byte less then fills it exactly.
    EXPECT_FALSE(buffer.Store(rest.data(), kNetMaxSendBuffer));
    EXPECT_EQ(buffer.Waiting(), 1);
    EXPECT_TRUE(buffer.Store(rest.data(), kNetMaxSendBuffer - 1));
    EXPECT_EQ(buffer.Waiting(), kNetMaxSendBuffer);
}

TEST(NetMessage, BuildMessageStampsTheIdentificationAndTheHeader) {
    // Chosen so that the bytes, lowest first, run from 1 to 16: 0x04030201 is written as 1, 2, 3,
    // 4. A swapped word or the other byte order would show.
    GNetwork network({0x04030201u, 0x08070605u, 0x0C0B0A09u, 0x100F0E0Du});
    const auto payload = Pattern(33, 4);
    EXPECT_EQ(GNetSocket::BuildMessage(33, network, -3, 77, payload.data()), 61);
    std::vector<uint8_t> expected;
    for (int i = 1; i <= 16; ++i) expected.push_back(static_cast<uint8_t>(i));
    nettest::PutInt(expected, -3);
    nettest::PutInt(expected, 77);
    nettest::PutInt(expected, 33);
    expected.insert(expected.end(), payload.begin(), payload.end());
    EXPECT_EQ(std::vector<uint8_t>(network.messageBuffer.begin(), network.messageBuffer.begin() + 61), expected);

    // A null payload is accepted with a length of 0. Lengths below 0 or above kNetMaxPayload give
    // -1 instead of a size.
    EXPECT_EQ(GNetSocket::BuildMessage(0, network, 1, 2, nullptr), 28);
    EXPECT_EQ(GNetSocket::BuildMessage(-1, network, 1, 2, nullptr), -1);
    EXPECT_EQ(GNetSocket::BuildMessage(kNetMaxPayload + 1, network, 1, 2, nullptr), -1);
}

}  // namespace
