#include "platform/guiservices.h"

#include "platform/platformlog.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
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

QString QtFileDialogs::OpenFile(const QString& caption, const QString& startPath, const QString& filter)
{
    QFileDialog dialog(m_parent, caption, startPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtFileDialogs::SaveFile(const QString& caption, const QString& startPath, const QString& filter)
{
    QFileDialog dialog(m_parent, caption, startPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(DefaultSuffixOfFilter(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace q5::platform
