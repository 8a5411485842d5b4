// ini_writer FILE SECTION PREFIX COUNT [BLOCK_BYTES]
// Writes PREFIX1..PREFIX<COUNT> one key per write. With BLOCK_BYTES, every
// write also rewrites a block of that size, so the file is large and each
// replace takes long enough to be interrupted.
#include "public/inifile.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: ini_writer FILE SECTION PREFIX COUNT [BLOCK_BYTES]\n");
        return 2;
    }
    q5::CIniFile file(QString::fromLocal8Bit(argv[1]));
    const QString section = QString::fromLocal8Bit(argv[2]);
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    const int count = std::atoi(argv[4]);
    const int blockBytes = argc > 5 ? std::atoi(argv[5]) : 0;
    std::vector<unsigned char> block(static_cast<std::size_t>(blockBytes));
    for (int i = 1; i <= count; ++i) {
        bool ok;
        if (blockBytes > 0) {
            for (std::size_t b = 0; b < block.size(); ++b)
                block[b] = static_cast<unsigned char>(b + static_cast<std::size_t>(i));
            ok = file.Edit([&](q5::IniDocument& doc) {
                return doc.WriteInt(section, prefix + QString::number(i), i) &&
                       doc.WriteStruct(section, QStringLiteral("Block"), block.data(), block.size());
            });
        } else {
            ok = file.WriteInt(section, prefix + QString::number(i), i);
        }
        if (!ok) {
            std::fprintf(stderr, "write %d failed\n", i);
            return 1;
        }
    }
    return 0;
}
