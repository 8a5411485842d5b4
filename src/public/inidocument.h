#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <functional>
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
// The document is the file's text and a lean index of where its sections and
// keys start, so memory stays near the file's size however many lines it
// has, a lookup costs about the same however long the file is, a write
// changes only the line it replaces or adds, and bytes that are not valid
// UTF-8 survive a rewrite too.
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

    // Every value a reader would find, in one pass in file order: the keys of
    // the first section of each name, each the first of its name there, with
    // the value as GetString gives it. For a file read whole with many small
    // sections, where a lookup per key would cost a pass of the text per key
    // once the file is too dense to index.
    void ForEachValue(
        const std::function<void(QStringView section, QStringView key, const QString& value)>& visit) const;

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

    // The first section of each name, and the first key of each name in it,
    // found by the hash of the case-folded name: built on the first lookup,
    // kept up to date by every write. It holds offsets and hashes, never
    // names, and only while it stays within a share of the text's own
    // memory; a file too dense for that (thousands of tiny sections or keys)
    // is simply scanned, so reading never costs more than the rule allows.
    struct Index
    {
        static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
        struct Section
        {
            std::uint32_t header;  // start of the header line
            std::uint32_t lastKey; // start of the body's last key line, or the header's
            std::uint32_t hash;
        };
        struct KeySlot
        {
            std::uint32_t pos = kNone; // start of the key line; kNone while free
            std::uint32_t hash = 0;
        };
        std::vector<Section> sections;        // in file order
        std::vector<std::uint32_t> bySection; // ordinal + 1 in `sections`, 0 while free
        std::vector<KeySlot> byKey;
        std::size_t keys = 0;

        std::size_t Bytes() const;
    };
    // The index takes at most 1/kIndexBudgetDivisor of the text's memory,
    // plus a little, so a small document is always indexed.
    static constexpr std::size_t kIndexBudgetDivisor = 2;
    static constexpr std::size_t kIndexAllowance = 4096;
    enum class IndexState : std::uint8_t
    {
        Stale,
        Built,
        Scan
    };
    bool Indexed() const;
    void BuildIndex() const;
    void DropIndex() const;
    bool IndexWithinBudget(std::size_t extra) const;
    std::uint32_t IndexedSection(QStringView name, std::uint32_t hash) const;
    std::optional<Line> IndexedKey(std::uint32_t section, QStringView key) const;
    std::optional<Line> IndexedKey(std::uint32_t section, QStringView key, std::uint32_t hash) const;
    // The start of the key's line, kNone when the section has none.
    std::uint32_t IndexedKeyLine(std::uint32_t section, QStringView key, std::uint32_t hash) const;
    bool AddIndexedSection(std::uint32_t header, std::uint32_t hash) const;
    bool AddIndexedKey(std::uint32_t pos, std::uint32_t hash) const;
    // Moves the indexed lines at or after `at` by `delta` characters.
    void Spliced(qsizetype at, qsizetype delta);
    // Where WriteString puts a key: its line when the section has it, else
    // the line the new one follows.
    struct KeyPlace
    {
        bool found = false; // the section
        std::uint32_t section = Index::kNone;
        std::uint32_t sectionHash = 0;
        std::optional<Line> key;
        Line after;
    };
    KeyPlace Locate(QStringView section, QStringView key) const;
    void IndexLine(std::uint32_t section, qsizetype pos);

    Line LineAt(qsizetype pos) const;
    QStringView NameOf(const Line& line) const;
    std::optional<SectionSpan> FindSection(QStringView name) const;
    std::optional<Line> FindKey(const SectionSpan& section, QStringView key) const;
    std::optional<Line> FindValueLine(const QString& section, const QString& key) const;
    QStringView RawValue(const Line& line) const;
    // The value text of `raw` as GetString returns it; `def` when empty.
    QString ValueText(QStringView raw, const QString& def) const;
    QStringView NewLineEnd() const;

    QString m_text;
    // Built by const lookups: a document read from several threads at once
    // needs its own lock.
    mutable Index m_index;
    mutable IndexState m_indexState = IndexState::Stale;
    // A document that outgrew its index tries again once its text has
    // doubled, so one grown by writes from nothing is indexed too.
    mutable qsizetype m_retryIndexAt = 0;
    IniEncoding m_encoding = IniEncoding::Utf8;
    QStringView m_lineEnd; // the file's first line end; LF when it has none
    bool m_oddTrailingByte = false;
    char m_trailingByte = 0;
};

} // namespace q5
