#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace q5 {

// 0..15 for a hexadecimal digit of either case, else -1: the digits a block
// value may hold.
int HexDigitValue(char16_t c);

enum class IniEncoding : std::uint8_t
{
    Utf8,
    Utf8Bom,
    Utf16LE
};

// One INI file held in memory with the semantics of the Windows private-profile
// functions: names compared without regard to case, the first section and the
// first key of a name win, blanks around names and values ignored on read.
//
// Every line keeps its exact text, so a write changes only the line it
// replaces or adds; bytes that are not valid UTF-8 survive a rewrite too.
class IniDocument
{
public:
    IniDocument() = default;

    static IniDocument Parse(const QByteArray& bytes);
    QByteArray Serialize() const;

    IniEncoding encoding() const { return m_encoding; }

    // The value text with surrounding blanks and one pair of double quotes
    // removed, cut at 4095 characters; `def` when missing or empty.
    QString GetString(const QString& section, const QString& key, const QString& def) const;
    // A leading signed decimal, wrapping modulo 2^32 like the Windows reader;
    // 0 when the text does not start with a number; `def` when missing or empty.
    int GetInt(const QString& section, const QString& key, int def) const;
    // Decodes a block written by WriteStruct. Returns false and leaves `dst`
    // untouched unless the value is exactly 2*size+2 hex digits with a
    // matching checksum.
    bool GetStruct(const QString& section, const QString& key, void* dst, std::size_t size) const;
    bool HasKey(const QString& section, const QString& key) const;

    // Writes refuse (return false, change nothing) text that would break the
    // line structure: a line end or NUL anywhere, '=' in a key, ']' in a
    // section name, or an empty section or key name.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInt(const QString& section, const QString& key, int value);
    bool WriteStruct(const QString& section, const QString& key, const void* data, std::size_t size);

    static QString EncodeStruct(const void* data, std::size_t size);

private:
    enum class LineEnd : std::uint8_t
    {
        None,
        LF,
        CRLF,
        CR
    };
    struct Line
    {
        QString text;      // without the line end
        QString keyName;   // trimmed name for key lines, empty otherwise
        qsizetype valueAt; // index of '=' + 1, or -1 when the line has no '='
        LineEnd end;
    };
    struct Section
    {
        QString name;           // empty with hasHeader false for the text before the first header
        bool hasHeader = false; // lines[0] is the header line
        std::vector<Line> lines;
    };

    static Line MakeLine(QString text, LineEnd end, bool* isHeader, QString* headerName);
    const Section* FindSection(const QString& name) const;
    Section* FindSection(const QString& name);
    static const Line* FindKey(const Section& section, const QString& key);
    const Line* FindValueLine(const QString& section, const QString& key) const;
    static QString RawValue(const Line& line);
    LineEnd NewLineEnd() const;

    IniEncoding m_encoding = IniEncoding::Utf8;
    LineEnd m_lineEnd = LineEnd::None; // style of the file's first line end
    bool m_oddTrailingByte = false;
    char m_trailingByte = 0;
    std::vector<Section> m_sections;
};

} // namespace q5
