/*
 * Checks the conversion between NET_ADDRESS, a text with a port, and the IPv4 sockaddr_in, along
 * with host look-up and the bound address for inputs that need no network.
 */
#include "engine/net/net_address.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace {

TEST(NetAddress, DottedTextAndPortBecomeASocketAddress) {
    sockaddr_in out{};
    ASSERT_TRUE(kl::ToSocketAddress(NET_ADDRESS{"127.0.0.1", 0x12345}, &out, false));
    EXPECT_EQ(out.sin_family, AF_INET);
    // Address and port are stored in network byte order, hence htonl on the constant and ntohs on
    // the port.
    EXPECT_EQ(out.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(ntohs(out.sin_port), 0x2345);  // only the low 16 bits
    const NET_ADDRESS back = kl::FromSocketAddress(out);
    EXPECT_EQ(back.text.view(), "127.0.0.1");
    EXPECT_EQ(back.port, 0x2345);
}

TEST(NetAddress, EmptyTextIsTheAnyAddressOnlyWhereAllowed) {
    sockaddr_in out{};
    EXPECT_TRUE(kl::ToSocketAddress(NET_ADDRESS{"", 80}, &out, true));
    EXPECT_EQ(out.sin_addr.s_addr, htonl(INADDR_ANY));
    EXPECT_FALSE(kl::ToSocketAddress(NET_ADDRESS{"", 80}, &out, false));
}

TEST(NetAddress, TextsThatAreNotDottedAddressesAreRefused) {
    sockaddr_in out{};
    // The any address is allowed here, so each refusal is due to the text itself.
    for (const char* text : {"localhost", "300.1.1.1", "127.1", "1.2.3.4 ", "::1", "1.2.3.4.5"})
        EXPECT_FALSE(kl::ToSocketAddress(NET_ADDRESS{text, 1}, &out, true)) << text;
}

TEST(NetAddress, HostLookUpAnswersDottedNamesWithoutAsking) {
    EXPECT_EQ(kl::LookUpHostAddress("127.0.0.1").view(), "127.0.0.1");
    EXPECT_TRUE(kl::LookUpHostAddress("").IsEmpty());
    EXPECT_TRUE(kl::LookUpHostAddress(nullptr).IsEmpty());
    // A descriptor that is not a socket gives an empty address text.
    EXPECT_TRUE(kl::GetBoundAddress(-1).text.IsEmpty());
}

}  // namespace
