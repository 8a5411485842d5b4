#pragma once

#include "platform/services.h"

#include <QString>
#include <QUrl>

class QWidget;

// The services that need the GUI: the desktop's standard file dialogs and
// opening a file or web page with the desktop's own handler.

namespace q5::platform {

// Opens a local file or a URL the way the desktop would on a double click.
// A relative or absolute file path is opened as a local file. False when no
// handler took it (already logged); callers are free to ignore that.
bool OpenWithDesktop(const QString& fileOrUrl);
// What OpenWithDesktop hands the desktop: a text with a scheme in front
// ("https://…", "mailto:…") as it is, anything else as a local file made
// absolute.
QUrl DesktopUrlFor(const QString& fileOrUrl);

// The Qt file dialogs. `filter` is in Qt's form ("Mapping files (*.map)");
// the suffix of its first pattern is appended to a saved name without one.
// A save overwrites only after the dialog has asked.
class QtFileDialogs final : public FileDialogs
{
public:
    explicit QtFileDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

    void setParent(QWidget* parent) { m_parent = parent; }

    QString OpenFile(const QString& caption, const QString& startPath, const QString& filter) override;
    QString SaveFile(const QString& caption, const QString& startPath, const QString& filter) override;

private:
    QWidget* m_parent;
};

// "*.map" of "Mapping File (*.map)"; empty when the filter's first pattern
// names no fixed suffix ("*" or none at all).
QString DefaultSuffixOfFilter(const QString& filter);

} // namespace q5::platform
