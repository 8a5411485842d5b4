#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <optional>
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
// first key of a name win, blanks around names and values ignored on read,
// lines starting with ';' are comments.
//
// The document is the file's text and nothing else: lines are found by
// scanning it, so memory stays near the file's size however many lines it
// has, a write changes only the line it replaces or adds, and bytes that are
// not valid UTF-8 survive a rewrite too.
class IniDocument
{
public:
    IniDocument() = default;

    static IniDocument Parse(const QByteArray& bytes);
    QByteArray Serialize() const;

    IniEncoding encoding() const { return m_encoding; }

    // Section and key names are taken without the blanks around them, as the
    // file's own names are.

    // The value text with surrounding blanks and one pair of double quotes
    // removed, cut at 4095 characters; `def` without its trailing blanks when
    // missing or empty.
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
    // section name, or an empty section or key name. A new key goes right
    // after the last key of its section; a key that starts with ';' is a
    // comment to every reader, so writing one always adds a line.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInt(const QString& section, const QString& key, int value);
    bool WriteStruct(const QString& section, const QString& key, const void* data, std::size_t size);

    static QString EncodeStruct(const void* data, std::size_t size);

private:
    enum class LineKind : std::uint8_t
    {
        Blank,
        Comment,
        Header,
        Key
    };
    // One line of m_text, as offsets into it.
    struct Line
    {
        qsizetype begin = 0;
        qsizetype end = 0;  // where the line end starts (or the text ends)
        qsizetype next = 0; // first character of the following line
        LineKind kind = LineKind::Blank;
        qsizetype nameBegin = 0; // header or key name, without blanks
        qsizetype nameEnd = 0;
        qsizetype valueAt = -1; // after the '=' of a key line, -1 without one
    };
    // The lines of one section: its header line and its body up to the next
    // header or the end of the text.
    struct SectionSpan
    {
        qsizetype header = 0;
        qsizetype body = 0;
        qsizetype end = 0;
    };

    // Where the header lines start, so a lookup need not scan the whole
    // text. Kept for files of a sane number of sections only: the index must
    // not outgrow the text of a file made of nothing but headers, and such a
    // file is simply scanned.
    static constexpr std::size_t kMaxIndexedHeaders = 4096;
    void IndexHeaders();
    // Moves the indexed headers at or after `at` by `delta` characters.
    void Spliced(qsizetype at, qsizetype delta);

    Line LineAt(qsizetype pos) const;
    QStringView NameOf(const Line& line) const;
    std::optional<SectionSpan> FindSection(QStringView name) const;
    std::optional<Line> FindKey(const SectionSpan& section, QStringView key) const;
    std::optional<Line> FindValueLine(const QString& section, const QString& key) const;
    QStringView RawValue(const Line& line) const;
    QStringView NewLineEnd() const;

    QString m_text;
    std::vector<qsizetype> m_headers;
    bool m_headersIndexed = true;
    IniEncoding m_encoding = IniEncoding::Utf8;
    QStringView m_lineEnd; // the file's first line end; LF when it has none
    bool m_oddTrailingByte = false;
    char m_trailingByte = 0;
};

} // namespace q5
