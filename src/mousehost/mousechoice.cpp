#include "mousehost/mousechoice.h"

#include "public/hostsettings.h"

namespace q5::mousehost {

QString IdOf(const Capabilities& caps)
{
    return QStringLiteral("%1:%2")
        .arg(caps.vendor, 4, 16, QLatin1Char('0'))
        .arg(caps.product, 4, 16, QLatin1Char('0'));
}

Choice Decide(const Capabilities& caps, const QString& use)
{
    Choice c;
    if (caps.phys == QLatin1String(kOwnPhys) || caps.name == QLatin1String(kVirtualMouseName) ||
        caps.name == QLatin1String(kVirtualKeyboardName)) {
        c.why = QStringLiteral("the host's own virtual device");
        return c;
    }
    if (caps.fingerTool || caps.absolute) {
        c.why = QStringLiteral("a touchpad or tablet");
        return c;
    }
    // A node that types letters is a keyboard, even one with a pointer:
    // grabbing it would take the user's keyboard away.
    if (caps.letterKeys) {
        c.why = QStringLiteral("a keyboard");
        return c;
    }
    if (!(caps.relX && caps.relY && caps.buttonLeft)) {
        c.why = QStringLiteral("not a mouse");
        return c;
    }
    c.isMouse = true;
    if (use.isEmpty() || use == hostsettings::kAuto) {
        c.take = caps.buttonSide || caps.buttonExtra;
        c.why = c.take ? QStringLiteral("a mouse with side buttons")
                       : QStringLiteral("no side buttons (choose it with q5ctl device use)");
        return c;
    }
    c.take = caps.name == use;
    c.why = c.take ? QStringLiteral("chosen by the user") : QStringLiteral("another mouse is chosen");
    return c;
}

} // namespace q5::mousehost
