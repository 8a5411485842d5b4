#include "desktop/pointerwriterchoice.h"

#include "desktop/desktoppointerwriter.h"
#include "desktop/kdepointerwriter.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPointer)

namespace q5::platform {

PointerDesktop PointerDesktopOf(const QString& currentDesktop)
{
    for (const QString& name : currentDesktop.split(u':', Qt::SkipEmptyParts))
        if (name.trimmed().compare(QStringLiteral("KDE"), Qt::CaseInsensitive) == 0)
            return PointerDesktop::Kde;
    return PointerDesktop::Gnome;
}

std::unique_ptr<PointerSettingsWriter>
MakeDesktopPointerSettingsWriter(std::function<void(int)> ownDoubleClickInterval)
{
    switch (PointerDesktopOf(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
    case PointerDesktop::Kde:
        qCInfo(lcPointer) << "KDE Plasma session: pointer settings go to its configuration files";
        return std::make_unique<KdePointerSettingsWriter>(KdePointerSettingsWriter::ConfigHome(),
                                                          std::move(ownDoubleClickInterval));
    case PointerDesktop::Gnome:
        break;
    }
    return std::make_unique<DesktopPointerSettingsWriter>(std::move(ownDoubleClickInterval));
}

} // namespace q5::platform
