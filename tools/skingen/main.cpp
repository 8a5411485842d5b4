// skingen: draws the default skin set and writes the files that ship beside
// the program.
//
//   skingen --program-dir DIR        skins/, factory files and help/ into DIR
//   skingen --contact-sheet FILE     one PNG of every skin picture, for review
//   skingen --preview FILE           the windows with their captions, roughly
//
// Both may be given together. Needs a QGuiApplication; run it with
// QT_QPA_PLATFORM=offscreen where there is no display.

#include "contactsheet.h"
#include "factory.h"
#include "paint.h"
#include "skinmodel.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool WriteSkinSet(const skingen::SkinSet& set, const QString& programDir)
{
    const QString skins = programDir + QStringLiteral("/skins/");
    const QString help = programDir + QStringLiteral("/help/");
    if (!QDir().mkpath(skins) || !QDir().mkpath(help)) {
        std::fprintf(stderr, "skingen: cannot create %s\n", qPrintable(skins));
        return false;
    }
    bool ok = true;
    for (const auto& [name, bytes] : set.files)
        ok = WriteBytes(skins + name, bytes) && ok;
    for (const skingen::Picture& picture : set.pictures) {
        const bool jpeg = picture.fileName.endsWith(QStringLiteral(".jpg"));
        const bool bmp = picture.fileName.endsWith(QStringLiteral(".bmp"));
        QSaveFile file(skins + picture.fileName);
        const bool saved = file.open(QIODevice::WriteOnly) &&
                           picture.image.save(&file,
                                              jpeg  ? "JPG"
                                              : bmp ? "BMP"
                                                    : "PNG",
                                              jpeg ? 95 : -1) &&
                           file.commit();
        if (!saved) {
            std::fprintf(stderr, "skingen: cannot write %s\n", qPrintable(picture.fileName));
            ok = false;
        }
    }
    for (const auto& [name, bytes] : skingen::FactoryFiles())
        ok = WriteBytes(programDir + u'/' + name, bytes) && ok;
    ok = WriteBytes(help + QStringLiteral("index.html"), skingen::HelpPage(set)) && ok;
    return ok;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: skingen [--program-dir DIR] [--contact-sheet FILE.png] [--preview FILE.png]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QString programDir;
    QString sheet;
    QString preview;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--program-dir") && i + 1 < args.size())
            programDir = args[++i];
        else if (args[i] == QStringLiteral("--contact-sheet") && i + 1 < args.size())
            sheet = args[++i];
        else if (args[i] == QStringLiteral("--preview") && i + 1 < args.size())
            preview = args[++i];
        else
            return Usage();
    }
    if (programDir.isEmpty() && sheet.isEmpty() && preview.isEmpty())
        return Usage();

    // Captions are measured with the face the program substitutes; without
    // it the measurements mean nothing, so they only warn.
    const bool fontPresent = QFontDatabase::hasFamily(QStringLiteral("Open Sans"));
    if (!fontPresent)
        std::fprintf(stderr, "skingen: Open Sans is not installed; caption widths are not checked\n");
    QStringList problems;
    for (const skingen::SkinWindow& w : skingen::AllWindows())
        problems << skingen::CheckCaptions(w);
    problems << skingen::CheckProgramTexts();
    for (const QString& line : problems)
        std::fprintf(stderr, "skingen: %s\n", qPrintable(line));
    if (fontPresent && !problems.isEmpty())
        return 1;

    const skingen::SkinSet set = skingen::BuildSkinSet();
    if (!programDir.isEmpty() && !WriteSkinSet(set, programDir))
        return 1;
    if (!sheet.isEmpty() && !skingen::WriteContactSheet(set, sheet))
        return 1;
    if (!preview.isEmpty() && !skingen::WritePreview(set, preview))
        return 1;
    return 0;
}
