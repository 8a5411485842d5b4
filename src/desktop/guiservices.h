#pragma once

#include "platform/services.h"

#include <QHash>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QUrl>

#include <optional>

class QFileDialog;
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
//
// Each dialog opens at least kMinimumSize, in detail view with its size, type
// and date columns as wide as their contents, and in the palette given (the
// skin's, so that it does not stand out light among the dark windows). Each
// kind of file, told apart by its filter, starts in the folder its last
// chosen file was in, for as long as this object lives; until then in the
// folder the caller gives.
class QtFileDialogs final : public FileDialogs
{
public:
    static constexpr QSize kMinimumSize{800, 500};

    explicit QtFileDialogs(QWidget* parent = nullptr) : m_parent(parent) {}

    void setParent(QWidget* parent) { m_parent = parent; }
    void setPalette(const QPalette& palette) { m_palette = palette; }

    QString OpenFile(const QString& caption, const QString& startPath, const QString& filter) override;
    QString SaveFile(const QString& caption, const QString& startPath, const QString& filter) override;

    // Where a dialog for `filter` starts when the caller asks for `startPath`.
    QString StartPath(const QString& startPath, const QString& filter) const;

private:
    QString Run(QFileDialog& dialog, const QString& filter);

    QWidget* m_parent;
    std::optional<QPalette> m_palette;
    QHash<QString, QString> m_lastFolders; // by filter
};

// "*.map" of "Mapping File (*.map)"; empty when the filter's first pattern
// names no fixed suffix ("*" or none at all).
QString DefaultSuffixOfFilter(const QString& filter);

} // namespace q5::platform
