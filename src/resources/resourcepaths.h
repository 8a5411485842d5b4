#pragma once

#include <QString>
#include <QtGlobal>

// The resources live in a static library; nothing else references the object
// that registers them, so the linker would drop it unless someone calls this.
inline void q5InitResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)registered;
}

// Where the pictures compiled into the program are found. Each resource lives
// at :/<type>/<name>, so code that names a resource by type and name (the
// loading animation, the list boxes' numbered bitmaps) builds the same path.

namespace q5::resources {

// Makes the resources available; call before the first use (cheap to repeat).
inline void Init()
{
    ::q5InitResources();
}

inline QString ResourcePath(const QString& type, const QString& name)
{
    return QStringLiteral(":/%1/%2").arg(type, name);
}

// The loading window's animation: 92 x 92, 12 frames of 100 ms.
inline QString LoadingGifType()
{
    return QStringLiteral("GIF");
}
inline QString LoadingGifName()
{
    return QStringLiteral("GIF2");
}

// The event lists' arrow bitmaps: 13 x 13, white on black.
inline constexpr int kArrowPressBitmap = 131;   // pointing down: key pressed
inline constexpr int kArrowReleaseBitmap = 132; // pointing up: key released
inline QString BitmapPath(int number)
{
    return ResourcePath(QStringLiteral("BITMAP"), QString::number(number));
}

// The program icon, 256 x 256 with transparency.
inline QString ProgramIconPath()
{
    return QStringLiteral(":/ICON/MAINFRAME");
}

} // namespace q5::resources
