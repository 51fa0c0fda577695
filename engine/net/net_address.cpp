/*
 * Converts between NET_ADDRESS, with its dotted text and host-order port, and the sockaddr_in that
 * socket calls take. Host names are resolved in LookUpHostAddress alone; ToSocketAddress refuses
 * them, so a name has to be looked up before it is used as an address. Failures come back as false
 * or an empty result.
 */
#include "engine/net/net_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>

namespace kl {

bool ToSocketAddress(const NET_ADDRESS& address, sockaddr_in* out, bool allowAny) {
    std::memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    // A port of 70000 is masked to 4464 before the byte swap.
    out->sin_port = htons(static_cast<uint16_t>(address.port & 0xFFFF));
    if (address.text.IsEmpty()) {
        out->sin_addr.s_addr = htonl(INADDR_ANY);
        return allowAny;
    }
    return inet_pton(AF_INET, address.text.c_str(), &out->sin_addr) == 1;
}

NET_ADDRESS FromSocketAddress(const sockaddr_in& address) {
    NET_ADDRESS result;
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &address.sin_addr, text, sizeof text)) result.text = text;
    result.port = ntohs(address.sin_port);
    return result;
}

NET_ADDRESS GetBoundAddress(int handle) {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (handle < 0 || getsockname(handle, reinterpret_cast<sockaddr*>(&local), &size) != 0 ||
        local.sin_family != AF_INET)
        return {};
    return FromSocketAddress(local);
}

CMagicString LookUpHostAddress(const char* name) {
    if (!name || !*name) return {};
    in_addr numeric{};
    if (inet_pton(AF_INET, name, &numeric) == 1) return name;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return {};
    CMagicString result;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addrlen < sizeof(sockaddr_in)) continue;
        result = FromSocketAddress(*reinterpret_cast<const sockaddr_in*>(entry->ai_addr)).text;
        // Leaving the loop rather than returning lets freeaddrinfo release the whole list.
        break;
    }
    freeaddrinfo(found);
    return result;
}

}  // namespace kl
