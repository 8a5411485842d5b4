#pragma once

#include "platform/windowmessage.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

struct sockaddr_un;

// What travels on the window bus and where, shared by the bus itself, its
// test programs and the benchmark. docs/window-bus.md describes the same for
// programs written in other languages.

namespace q5::platform::bus {

inline constexpr std::size_t kDatagramSize = 32;
inline constexpr char kMagic[4] = {'Q', '5', 'W', 'B'};
inline constexpr std::uint16_t kVersion = 1;
inline constexpr const char* kFolderLeaf = "q5-window-bus";

struct Message
{
    std::uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

using Datagram = std::array<unsigned char, kDatagramSize>;

Datagram Encode(const Message& message);

enum class DecodeError
{
    None,
    Size,
    Magic,
    Version
};
DecodeError Decode(const unsigned char* data, std::size_t size, Message& out);
const char* Describe(DecodeError error);

// Where the endpoint of a title lives: the bus folder and the socket's path
// in it. Nothing (and a log line) when there is no safe folder, the title is
// empty or the path does not fit a socket address.
struct Endpoint
{
    QByteArray folder;
    QByteArray path;
};
std::optional<Endpoint> EndpointOf(const QString& title);

// Fills a socket address with a path that EndpointOf accepted; returns the
// length to give to bind/connect/sendto.
unsigned FillAddress(const QByteArray& path, sockaddr_un& address);

} // namespace q5::platform::bus
