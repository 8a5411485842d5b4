#include "platform/busprotocol.h"

#include "platform/platformlog.h"
#include "platform/runtimefolder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <type_traits>

namespace q5::platform::bus {

namespace {

// Explicit byte order, so the layout is the same on every machine and easy
// to write from another language.
template <class T> void Put(Datagram& d, std::size_t offset, T value)
{
    using U = std::make_unsigned_t<T>;
    auto u = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i, u = static_cast<U>(u >> 8))
        d[offset + i] = static_cast<unsigned char>(u & 0xFF);
}

template <class T> T Get(const unsigned char* data, std::size_t offset)
{
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        u = static_cast<U>((u << 8) | data[offset + i]);
    return static_cast<T>(u);
}

constexpr std::size_t kVersionAt = 4;
constexpr std::size_t kMessageAt = 8;
constexpr std::size_t kWParamAt = 16;
constexpr std::size_t kLParamAt = 24;

} // namespace

Datagram Encode(const Message& message)
{
    Datagram d{}; // the reserved fields stay 0
    std::memcpy(d.data(), kMagic, sizeof kMagic);
    Put<std::uint16_t>(d, kVersionAt, kVersion);
    Put<std::uint32_t>(d, kMessageAt, message.message);
    Put<std::uint64_t>(d, kWParamAt, message.wParam);
    Put<std::int64_t>(d, kLParamAt, message.lParam);
    return d;
}

DecodeError Decode(const unsigned char* data, std::size_t size, Message& out)
{
    if (size != kDatagramSize)
        return DecodeError::Size;
    if (std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return DecodeError::Magic;
    if (Get<std::uint16_t>(data, kVersionAt) != kVersion)
        return DecodeError::Version;
    // The reserved fields are not checked, so that a later version may use
    // them without breaking older readers.
    out.message = Get<std::uint32_t>(data, kMessageAt);
    out.wParam = Get<std::uint64_t>(data, kWParamAt);
    out.lParam = Get<std::int64_t>(data, kLParamAt);
    return DecodeError::None;
}

const char* Describe(DecodeError error)
{
    switch (error) {
    case DecodeError::None:
        return "valid";
    case DecodeError::Size:
        return "wrong size";
    case DecodeError::Magic:
        return "wrong magic";
    case DecodeError::Version:
        return "unknown version";
    }
    return "?";
}

std::optional<Endpoint> EndpointOf(const QString& title)
{
    if (title.isEmpty()) {
        qCWarning(lcBus) << "an empty title names no window";
        return std::nullopt;
    }
    Endpoint e{PrivateRuntimeFolder(kFolderLeaf), {}};
    if (e.folder.isEmpty())
        return std::nullopt;
    e.path = e.folder + '/' + EncodeFileName(title);
    if (static_cast<std::size_t>(e.path.size()) >= sizeof(sockaddr_un::sun_path)) {
        qCWarning(lcBus) << "title" << title << "is too long for a socket path:" << e.path.size()
                         << "bytes, at most" << sizeof(sockaddr_un::sun_path) - 1;
        return std::nullopt;
    }
    return e;
}

unsigned FillAddress(const QByteArray& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // EndpointOf refused longer paths; clamped all the same rather than
    // writing past the address.
    const std::size_t length = std::min(static_cast<std::size_t>(path.size()), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path, path.constData(), length);
    return static_cast<unsigned>(offsetof(sockaddr_un, sun_path) + length + 1);
}

} // namespace q5::platform::bus
