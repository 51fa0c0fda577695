// The socket message framing: arbitrary bytes arriving on a stream in arbitrary pieces, and the
// same bytes as one datagram. The first input byte chooses the piece size, the second how often
// the rest repeats on the stream (so that streams outgrow the first receive buffer).
#include "engine/net/net_message.h"
#include "engine/net/net_socket_windows.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class CheckingHandler : public GNetMessageHandler {
public:
    uint32_t sum = 0;

    void HandleServiceMessage(int, int payloadLength, const uint8_t* payload) override {
        if (payloadLength < 0 || payloadLength > kNetMaxPayload) std::abort();
        Touch(payload, payloadLength);
    }
    void HandleMessage(int, int messageLength, const uint8_t* message, const NET_ADDRESS*) override {
        if (messageLength < kNetHeaderSize) std::abort();
        if (ReadNetMessageHeader(message).payloadLength != messageLength - kNetHeaderSize) std::abort();
        Touch(message, messageLength);
    }

private:
    // Reads every byte handed over, so that the sanitizer sees any over-read.
    void Touch(const uint8_t* bytes, int count) {
        for (int i = 0; i < count; ++i) sum += bytes[i];
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t piece = 1 + data[0] % 64 * (data[0] >= 128 ? 997 : 1);
    const size_t repeats = 1 + data[1] % 32;
    data += 2;
    size -= 2;
    const size_t streamSize = size * repeats;

    CheckingHandler handler;
    GNetSocketWindows stream;
    stream.handler = &handler;
    size_t given = 0;
    for (int pass = 0; given < streamSize && pass < 1000000; ++pass) {
        const size_t until = given + piece < streamSize ? given + piece : streamSize;
        const auto result = stream.ReceiveStream([&](uint8_t* into, int room) {
            if (given == until) return kNetReadWouldBlock;
            // Up to the end of the piece, the room, and the end of this copy of the input.
            size_t count = until - given < static_cast<size_t>(room) ? until - given : static_cast<size_t>(room);
            const size_t at = given % size;
            if (count > size - at) count = size - at;
            std::memcpy(into, data + at, count);
            given += count;
            return static_cast<int>(count);
        });
        if (result != NET_RECEIVE_OPEN) break;
        if (stream.receiveBuffer.capacity > kNetMaxMessage) std::abort();
    }

    GNetSocketWindows datagram;
    datagram.handler = &handler;
    datagram.stream = 0;
    datagram.receiveBuffer.Reserve(static_cast<int>(size) + 1);
    if (size) std::memcpy(datagram.receiveBuffer.data.get(), data, size);
    datagram.receiveBuffer.length = static_cast<int>(size);
    datagram.DeliverMessages();
    return 0;
}
