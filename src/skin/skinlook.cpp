/*
 * Decodes a shared picture at most once: the copies of a look point at one Shared block, so the
 * first Picture() call through one of them fills it for the rest.
 */
#include "skin/skinlook.h"

namespace q5 {

SkinLook::SkinLook(QPixmap picture)
{
    if (picture.isNull())
        return;
    m_shared = std::make_shared<Shared>();
    m_shared->picture = std::move(picture);
    m_shared->loaded = true;
}

SkinLook SkinLook::Deferred(std::function<QPixmap()> load)
{
    SkinLook look;
    look.m_shared = std::make_shared<Shared>();
    look.m_shared->load = std::move(load);
    return look;
}

const QPixmap& SkinLook::Picture() const
{
    // Picture() returns a reference, so a null look needs an object that outlives the call.
    static const QPixmap none;
    if (!m_shared)
        return none;
    if (!m_shared->loaded) {
        // Marked first: a loader that fails is not run again for every paint.
        m_shared->loaded = true;
        if (m_shared->load) {
            std::function<QPixmap()> load = std::move(m_shared->load);
            m_shared->load = nullptr;
            m_shared->picture = load();
        }
    }
    return m_shared->picture;
}

} // namespace q5
