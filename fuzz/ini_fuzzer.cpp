// Feeds arbitrary bytes to the INI reader and writer. The invariants: nothing
// crashes, reading then writing back gives the same bytes, a value written
// can be read back, and after writes every lookup reads what a fresh parse of
// the written text reads.
#include "public/inidocument.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    q5::IniDocument doc = q5::IniDocument::Parse(bytes);
    if (doc.Serialize() != bytes)
        std::abort();

    const QString section = QStringLiteral("GROUP0");
    const QString key = QStringLiteral("DPIStageValue");
    unsigned char block[60];
    doc.GetStruct(section, key, block, sizeof block);
    doc.GetInt(section, QStringLiteral("LedColor"), -1);
    doc.GetString(QStringLiteral("Setting"), QStringLiteral("Profile"), QString());

    std::memset(block, 0x5A, sizeof block);
    if (!doc.WriteStruct(section, key, block, sizeof block))
        std::abort();
    unsigned char back[60] = {};
    if (!doc.GetStruct(section, key, back, sizeof back) || std::memcmp(block, back, sizeof block) != 0)
        std::abort();
    q5::IniDocument again = q5::IniDocument::Parse(doc.Serialize());
    if (!again.GetStruct(section, key, back, sizeof back) || std::memcmp(block, back, sizeof block) != 0)
        std::abort();

    // A name from the input too, so the writes below also land in sections
    // and keys the file itself holds.
    const QString own = QString::fromLatin1(bytes.left(6)).trimmed();
    const QString names[] = {section, key, QStringLiteral("setting"), QStringLiteral("Profile"), own};
    doc.WriteString(QStringLiteral("Setting"), QStringLiteral("profile"), QStringLiteral("2"));
    doc.WriteString(own, QStringLiteral("k"), own);
    doc.WriteString(section, own, QStringLiteral("v"));
    doc.WriteString(QStringLiteral("New"), QStringLiteral(";c"), QString());
    again = q5::IniDocument::Parse(doc.Serialize());
    const QString def = QStringLiteral("-");
    for (const QString& s : names) {
        for (const QString& k : names) {
            if (doc.GetString(s, k, def) != again.GetString(s, k, def))
                std::abort();
        }
    }
    return 0;
}
