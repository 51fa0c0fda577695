#pragma once
// NET_ADDRESS and the host-name and address helpers of the socket layer (IPv4).
#include "engine/text/magic_string.h"

#include <netinet/in.h>

struct NET_ADDRESS {
    CMagicString text;  // dotted IPv4 address; empty means any address
    int port = 0;       // only the low 16 bits are used
};

namespace kl {

// Fills out from the address (port in network order). An empty text is the any address when
// allowAny holds, else refused; a text that is not a dotted IPv4 address is refused.
bool ToSocketAddress(const NET_ADDRESS& address, sockaddr_in* out, bool allowAny);
NET_ADDRESS FromSocketAddress(const sockaddr_in& address);
// The address and port a socket handle is bound to; an empty text and port 0 when unknown.
NET_ADDRESS GetBoundAddress(int handle);
// The first IPv4 address of a host as dotted text; empty when the name is empty or not found.
// A name that already is a dotted address is answered without a look-up.
CMagicString LookUpHostAddress(const char* name);

}  // namespace kl
