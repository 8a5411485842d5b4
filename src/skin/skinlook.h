#pragma once

#include <QPixmap>

#include <functional>
#include <memory>

namespace q5 {

// A full-window skin picture that may not be decoded yet. The looks a first
// frame does not show (hover, pressed, disabled, the panel-out set) are
// handed around as deferred looks, so a window's start decodes only what it
// paints; the first button that needs one decodes it, and every holder sees
// the same decoded picture. Copies share the picture; a look that was
// already loaded behaves like the QPixmap it was made from.
class SkinLook
{
public:
    SkinLook() = default;
    // An already decoded picture; a null pixmap gives a null look.
    SkinLook(QPixmap picture); // NOLINT(google-explicit-constructor): a pixmap is a look

    // `load` runs once, on the first Picture(); what it captures is released
    // after it ran.
    static SkinLook Deferred(std::function<QPixmap()> load);

    // Names no picture at all. A deferred look whose file turns out to be
    // missing is not null, but its Picture() is.
    bool isNull() const { return !m_shared; }
    bool IsLoaded() const { return !m_shared || m_shared->loaded; }
    // Decodes the picture on the first call.
    const QPixmap& Picture() const;

    // The same picture (not only an equal one).
    bool operator==(const SkinLook& other) const { return m_shared == other.m_shared; }

private:
    struct Shared
    {
        std::function<QPixmap()> load;
        QPixmap picture;
        bool loaded = false;
    };
    std::shared_ptr<Shared> m_shared;
};

} // namespace q5
