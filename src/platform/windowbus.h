#pragma once

#include "platform/windowmessage.h"

#include <QObject>
#include <QString>

#include <memory>

// The per-user bus on which programs find each other's windows by exact title
// and post them messages: every published title is a Unix datagram socket in
// a private folder of the user's runtime directory. The datagram layout is in
// docs/window-bus.md.

namespace q5::platform {

class WindowBus
{
public:
    // $XDG_RUNTIME_DIR/q5-window-bus, created with mode 0700 when missing.
    // Empty when no safe folder can be had.
    static QString Folder();
    // Whether a live endpoint has this title; a socket left by a crashed
    // program does not count.
    static bool Find(const QString& title);
    enum class PostResult
    {
        Delivered,
        NoWindow, // no live endpoint has the title
        Busy,     // the receiver's queue is full; it may take messages again later
        Failed
    };
    // Posts one message without waiting; false when it was not delivered.
    static bool Post(const QString& title, std::uint32_t message, WParam wParam = 0, LParam lParam = 0);
    // The same, saying why a message was not delivered, for callers that
    // tell a user.
    static PostResult TryPost(const QString& title, std::uint32_t message, WParam wParam = 0,
                              LParam lParam = 0);
};

// Publishes a title for as long as it lives. Every valid datagram that
// arrives becomes a WindowMessageEvent posted to `target`.
class BusEndpoint : public QObject
{
    Q_OBJECT
public:
    BusEndpoint(const QString& title, QObject* target, QObject* parent = nullptr);
    ~BusEndpoint() override;

    // False when the title is already published by a live program or the
    // socket could not be made.
    bool isPublished() const;
    const QString& title() const { return m_title; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    QString m_title;
};

} // namespace q5::platform
