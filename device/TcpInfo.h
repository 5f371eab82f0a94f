// What the kernel knows of a TCP connection's progress (kept apart: <linux/tcp.h> cannot share a
// unit with <netinet/tcp.h>).
#pragma once

#include <cstdint>
#include <optional>

namespace dovra::device_detail {

// Bytes of the connection that the peer's TCP stack has acknowledged (TCP_INFO), or nothing
// when the system does not tell.
std::optional<std::uint64_t> TcpBytesAcknowledged(int fd);

}  // namespace dovra::device_detail
