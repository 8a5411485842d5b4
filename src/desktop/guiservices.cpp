#include "desktop/guiservices.h"

#include "platform/platformlog.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeView>
#include <QUrl>

namespace q5::platform {

QUrl DesktopUrlFor(const QString& fileOrUrl)
{
    // A scheme needs two letters at least, so "C:/x" or a name holding a ':'
    // stays a file.
    const QUrl asUrl(fileOrUrl, QUrl::StrictMode);
    if (asUrl.isValid() && asUrl.scheme().size() > 1 && !fileOrUrl.startsWith(u'/'))
        return asUrl;
    return QUrl::fromLocalFile(QFileInfo(fileOrUrl).absoluteFilePath());
}

bool OpenWithDesktop(const QString& fileOrUrl)
{
    if (fileOrUrl.isEmpty())
        return false;
    const QUrl url = DesktopUrlFor(fileOrUrl);
    if (QDesktopServices::openUrl(url))
        return true;
    qCWarning(lcPlatform) << "no desktop handler opened" << url.toString();
    return false;
}

QString DefaultSuffixOfFilter(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.([A-Za-z0-9_]+))"));
    const auto match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString QtFileDialogs::StartPath(const QString& startPath, const QString& filter) const
{
    const auto last = m_lastFolders.constFind(filter);
    if (last == m_lastFolders.constEnd())
        return startPath;
    // A file name the caller suggests stays; only its folder is replaced.
    const QFileInfo given(startPath);
    if (startPath.isEmpty() || startPath.endsWith(u'/') || given.isDir())
        return *last;
    return *last + u'/' + given.fileName();
}

QString QtFileDialogs::Run(QFileDialog& dialog, const QString& filter)
{
    // The desktop's own dialog would take neither the palette nor the size.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    if (m_palette)
        dialog.setPalette(*m_palette);
    dialog.resize(dialog.size().expandedTo(kMinimumSize));
    // The name takes the room that is left; the others fit what they show, so
    // that a size never reads "13....KiB".
    for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    m_lastFolders.insert(filter, QFileInfo(chosen).absolutePath());
    return chosen;
}

QString QtFileDialogs::OpenFile(const QString& caption, const QString& startPath, const QString& filter)
{
    QFileDialog dialog(m_parent, caption, StartPath(startPath, filter), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return Run(dialog, filter);
}

QString QtFileDialogs::SaveFile(const QString& caption, const QString& startPath, const QString& filter)
{
    QFileDialog dialog(m_parent, caption, StartPath(startPath, filter), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(DefaultSuffixOfFilter(filter));
    return Run(dialog, filter);
}

} // namespace q5::platform
