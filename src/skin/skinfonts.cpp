#include "skin/skinfonts.h"

#include "skin/imageprocess.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <cmath>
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

// The thread reading the font configuration, joined by the first font or,
// at the latest, when the program ends.
class FontConfigPreload
{
public:
    ~FontConfigPreload() { Wait(); }

    void Start()
    {
        const std::lock_guard lock(m_mutex);
        if (!m_started)
            m_thread = std::thread([] { FcInit(); });
        m_started = true;
    }

    void Wait()
    {
        const std::lock_guard lock(m_mutex);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::thread m_thread;
    bool m_started = false;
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
