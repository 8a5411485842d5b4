#include "skin/skinfonts.h"

#include "skin/imageprocess.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace q5 {

namespace {

const QString& Substitute()
{
    static const QString family = QStringLiteral("Open Sans");
    return family;
}

// Pixels of em per pixel of character cell for a family, measured once: the
// skins give cell heights, Qt sizes fonts by the em.
double EmPerCell(const QFont& font)
{
    static QHash<QString, double> cache;
    const QString key = font.family() + (font.bold() ? QStringLiteral("/b") : QStringLiteral("/r"));
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QFont probe(font);
    constexpr int kProbeSize = 200;
    probe.setPixelSize(kProbeSize);
    const QFontMetricsF metrics(probe);
    const double cell = metrics.ascent() + metrics.descent();
    const double ratio = cell > 0 ? kProbeSize / cell : 1.0;
    cache.insert(key, ratio);
    return ratio;
}

// The thread reading the font configuration and, once the application
// object exists, filling the toolkit's list of fonts from it; joined by the
// first font or, at the latest, before the application object goes.
class FontConfigPreload
{
public:
    ~FontConfigPreload() { Wait(); }

    void Start()
    {
        const std::lock_guard lock(m_mutex);
        if (!m_started)
            m_thread = std::thread([this] { Run(); });
        m_started = true;
    }

    void ApplicationReady()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_applicationReady = true;
        }
        m_changed.notify_all();
    }

    // Without the application object the thread stops after the first step.
    void Wait()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        const std::lock_guard lock(m_joinMutex);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void Run()
    {
        FcInit();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_applicationReady || m_stop; });
        if (!m_applicationReady)
            return;
        lock.unlock();
        // The toolkit's font list is shared by all threads and guarded.
        QFontDatabase::hasFamily(Substitute());
    }

    std::mutex m_mutex;
    std::mutex m_joinMutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    bool m_started = false;
    bool m_applicationReady = false;
    bool m_stop = false;
};

FontConfigPreload& Preload()
{
    static FontConfigPreload preload;
    return preload;
}

} // namespace

void PreloadSkinFonts()
{
    Preload().Start();
}

SkinFontPreloadWithApplication::SkinFontPreloadWithApplication()
{
    Preload().ApplicationReady();
}

SkinFontPreloadWithApplication::~SkinFontPreloadWithApplication()
{
    Preload().Wait();
}

void RegisterSkinFonts()
{
    static const bool registered = [] {
        // Fontconfig would read its configuration a second time beside the
        // thread, and throw one copy away.
        Preload().Wait();
        QFont::insertSubstitution(kFaceRegular.toString(), Substitute());
        QFont::insertSubstitution(kFaceBold.toString(), Substitute());
        if (!QFontDatabase::hasFamily(Substitute()))
            qCWarning(lcSkin).noquote()
                << "font" << Substitute() << "is not installed; skin captions use the default font";
        return true;
    }();
    Q_UNUSED(registered);
}

QFont SkinFont(QStringView face, int height, bool bold)
{
    RegisterSkinFonts();
    QFont font(face.toString());
    if (bold || face == kFaceBold)
        font.setWeight(QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    if (height < 0) {
        font.setPixelSize(-height);
    } else if (height > 0) {
        font.setPixelSize(std::max(1, int(std::lround(height * EmPerCell(font)))));
    }
    return font;
}

} // namespace q5
