/*
 * Holds the text of an INI file in memory and finds, reads and edits values while leaving
 * untouched lines as they were. Parse decodes bytes into m_text, the other methods work with
 * offsets into that text, and Serialize encodes it again. Lookups go through FindValueLine or
 * Locate, which use a hash index when it fits a memory budget and otherwise scan line by line;
 * both ways must give the same answers. The index is built lazily, even from const methods, and
 * WriteString has to shift and extend it after an edit so that its offsets stay true.
 */
#include "public/inidocument.h"

#include <QSet>
#include <QStringView>

#include <algorithm>
#include <cstring>

namespace q5 {

namespace {

// Longest value ValueText hands out, in UTF-16 units. The cut applies to reading; the text itself
// keeps the whole value.
constexpr qsizetype kMaxStringValue = 4095;

// The blanks the Windows reader strips around names and values; 0x1A is the
// old end-of-file mark.
bool IsIniSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\n' || c == 0x1A;
}

// The result is a view into the caller's text and lasts only while that text is neither changed
// nor freed. Text made of blanks alone gives an empty view.
QStringView Trimmed(QStringView v)
{
    qsizetype b = 0;
    qsizetype e = v.size();
    while (b < e && IsIniSpace(v[b].unicode()))
        ++b;
    while (e > b && IsIniSpace(v[e - 1].unicode()))
        --e;
    return v.mid(b, e - b);
}

// Around section and key names, the file's and the caller's, the Windows
// reader strips spaces only: a tab or vertical tab is part of the name.
QStringView TrimmedName(QStringView v)
{
    qsizetype b = 0;
    qsizetype e = v.size();
    while (b < e && v[b] == u' ')
        ++b;
    while (e > b && v[e - 1] == u' ')
        --e;
    return v.mid(b, e - b);
}

// Comparing lengths first spares the slower case folding; names of unequal length never count as
// equal.
bool NamesEqual(QStringView a, QStringView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// A hash that agrees with NamesEqual: it folds each code unit as Qt's
// case-insensitive comparison does (a low surrogate with the high one before
// it as one code point), so names that compare equal always hash equal.
std::uint32_t FoldedHash(QStringView name, std::uint32_t seed)
{
    // The seed goes into the start value, so one key name hashes differently from section to
    // section.
    std::uint32_t h = 2166136261u ^ seed;
    char16_t prev = 0;
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        char32_t folded;
        // ASCII is folded by hand because it needs no table lookup; the result is the same as Qt's
        // folding.
        if (c < 0x80)
            folded = c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
        else if (QChar::isLowSurrogate(c) && QChar::isHighSurrogate(prev))
            folded = QChar::toCaseFolded(QChar::surrogateToUcs4(prev, c));
        else
            folded = QChar::toCaseFolded(static_cast<char32_t>(c));
        prev = c;
        h = (h ^ folded) * 16777619u;
    }
    // FNV leaves the low bits weak, and the tables use them.
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

std::uint32_t SectionHash(QStringView name)
{
    return FoldedHash(name, 0);
}

std::uint32_t KeyHash(std::uint32_t section, QStringView key)
{
    // Here section is the ordinal in the index, not an offset, so the hash stays valid when text
    // moves. Adding 1 keeps section 0 from getting the seed 0 that SectionHash uses.
    return FoldedHash(key, (section + 1) * 0x9E3779B9u);
}

// Bytes that are not valid UTF-8 become U+DC80..U+DCFF on decoding and turn
// back into the same bytes on encoding, so a rewrite never changes a line we
// did not touch. Reads hand them out as U+FFFD.
constexpr char16_t kEscapeBase = 0xDC00;

// Decodes strictly: overlong forms, encoded surrogates and code points above U+10FFFF count as
// invalid. For an invalid sequence one byte is escaped and decoding resumes at the next, so no
// byte is lost: a stray 0xE9 becomes U+DCE9.
QString DecodeUtf8Lossless(const unsigned char* p, qsizetype n)
{
    QString out;
    // A byte yields at most one unit, as even a four-byte sequence gives just a surrogate pair, so
    // n units are enough.
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            out.append(QChar(static_cast<char16_t>(c)));
            ++i;
            continue;
        }
        int len = 0;
        // These bounds apply to the second byte alone; later bytes may be anything from 0x80 to
        // 0xBF. Narrowing them after E0, ED, F0 and F4 shuts out values that are overlong,
        // surrogates or too large.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F; // no encoded surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        }
        // A length of 0 marks a byte that cannot start a sequence. A sequence cut off by the end
        // of the data is invalid too, and its bytes are escaped one at a time.
        bool valid = len > 0 && i + len <= n;
        if (valid) {
            for (int k = 1; k < len; ++k) {
                unsigned char cc = p[i + k];
                unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
                if (cc < l || cc > h) {
                    valid = false;
                    break;
                }
            }
        }
        if (!valid) {
            out.append(QChar(static_cast<char16_t>(kEscapeBase + c)));
            ++i;
            continue;
        }
        // The first byte gives its low bits and each further byte six more: C3 A9 becomes (0x03 <<
        // 6) | 0x29 = U+00E9.
        char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (p[i + k] & 0x3F);
        if (cp >= 0x10000) {
            out.append(QChar::highSurrogate(cp));
            out.append(QChar::lowSurrogate(cp));
        } else {
            out.append(QChar(static_cast<char16_t>(cp)));
        }
        i += len;
    }
    return out;
}

void EncodeUtf8Lossless(QStringView text, QByteArray& out)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = text[i].unicode();
        if (c < 0x80) {
            out.append(static_cast<char>(c));
        } else if (c < 0x800) {
            out.append(static_cast<char>(0xC0 | (c >> 6)));
            out.append(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // A pair has to be recognised before the escape test below, because its low half may
            // itself lie in U+DC80..U+DCFF and would otherwise be written as a single raw byte.
            char32_t cp = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            ++i;
            out.append(static_cast<char>(0xF0 | (cp >> 18)));
            out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            // Undoes the decoder's escape: U+DCE9 becomes the byte 0xE9 again.
            out.append(static_cast<char>(c - kEscapeBase));
        } else if (QChar::isSurrogate(c)) {
            out.append("\xEF\xBF\xBD", 3); // a lone surrogate has no UTF-8 form
        } else {
            out.append(static_cast<char>(0xE0 | (c >> 12)));
            out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

// WriteString refuses these characters: a line break would start another line of the file, and a
// value is read only up to a NUL.
bool HasLineBreakOrNul(QStringView v)
{
    for (QChar c : v) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return true;
    }
    return false;
}

bool IsWritableSection(QStringView name)
{
    // A ']' inside the name would end it early when the header is read back.
    return !name.isEmpty() && !HasLineBreakOrNul(name) && !name.contains(u']');
}

bool IsWritableKey(QStringView name)
{
    QStringView t = TrimmedName(name);
    // An '=' would end the name early, and a leading '[' would turn the line into a header. A
    // leading ';' is let through, although the line then reads as a comment; IndexLine allows for
    // that.
    return !t.isEmpty() && !HasLineBreakOrNul(name) && !name.contains(u'=') && !t.startsWith(u'[');
}

} // namespace

// Returns -1 for anything but a hex digit, which GetStruct takes as a damaged value.
int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// Splits and classifies the line at pos, which must be the start of a line. The result holds
// offsets into m_text, so an edit before or inside the line makes it stale. A blank line comes
// back with the kind that Line starts out with.
IniDocument::Line IniDocument::LineAt(qsizetype pos) const
{
    const QChar* t = m_text.constData();
    const qsizetype n = m_text.size();
    Line line;
    line.begin = pos;
    qsizetype i = pos;
    while (i < n && t[i] != u'\r' && t[i] != u'\n')
        ++i;
    line.end = i;
    // A "\r\n" counts as one line end. For "a=1\r\nb" at 0, end is 3 and next is 5; next equals
    // end only when the text stops without a line end.
    if (i < n)
        line.next = t[i] == u'\r' && i + 1 < n && t[i + 1] == u'\n' ? i + 2 : i + 1;
    else
        line.next = n;

    qsizetype b = pos;
    while (b < line.end && IsIniSpace(t[b].unicode()))
        ++b;
    if (b == line.end)
        return line;
    const QStringView v(t + b, line.end - b);
    if (v.front() == u';') {
        line.kind = LineKind::Comment;
        return line;
    }
    if (v.front() == u'[') {
        // A header without its ']' still opens a section, named by the rest
        // of the line.
        qsizetype close = v.indexOf(u']', 1);
        if (close < 0)
            close = v.size();
        // Text after the ']' is ignored and spaces inside the brackets are dropped, so "[ Mouse ]
        // x" is named "Mouse".
        const QStringView name = TrimmedName(v.mid(1, close - 1));
        line.kind = LineKind::Header;
        line.nameBegin = name.data() - t;
        line.nameEnd = line.nameBegin + name.size();
        return line;
    }
    line.kind = LineKind::Key;
    // A line without '=' is still a key line, named by the whole line; valueAt then keeps its
    // default, and RawValue gives an empty view.
    const qsizetype eq = v.indexOf(u'=');
    // The name runs from the line's start: blanks before it other than
    // spaces belong to it.
    const QStringView whole(t + pos, line.end - pos);
    const qsizetype lead = b - pos;
    // The '=' was found relative to the first non-blank, so the blanks skipped before it are added
    // back. In a line of tab, "A = 1", the name is the tab followed by "A".
    const QStringView name = TrimmedName(eq >= 0 ? whole.left(lead + eq) : whole);
    line.nameBegin = name.data() - t;
    line.nameEnd = line.nameBegin + name.size();
    if (eq >= 0)
        line.valueAt = b + eq + 1;
    return line;
}

QStringView IniDocument::NameOf(const Line& line) const
{
    return QStringView(m_text).mid(line.nameBegin, line.nameEnd - line.nameBegin);
}

// The byte order mark picks the encoding, and without one the bytes are taken as UTF-8. The mark
// is not part of m_text, so offsets start at the first real character; Serialize puts it back.
IniDocument IniDocument::Parse(const QByteArray& bytes)
{
    IniDocument doc;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        doc.m_encoding = IniEncoding::Utf16LE;
        const qsizetype units = (size - 2) / 2;
        doc.m_text.resize(units);
        char16_t* out = reinterpret_cast<char16_t*>(doc.m_text.data());
        // Units are put together from single bytes, low byte first, which works on any machine and
        // needs no alignment of the data.
        for (qsizetype i = 0; i < units; ++i)
            out[i] = static_cast<char16_t>(data[2 + 2 * i] | (data[3 + 2 * i] << 8));
        // A last byte without a partner makes no unit, so it is kept aside for Serialize to
        // append.
        if ((size - 2) % 2) {
            doc.m_oddTrailingByte = true;
            doc.m_trailingByte = static_cast<char>(data[size - 1]);
        }
    } else if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        doc.m_encoding = IniEncoding::Utf8Bom;
        doc.m_text = DecodeUtf8Lossless(data + 3, size - 3);
    } else {
        doc.m_text = DecodeUtf8Lossless(data, size);
    }

    // The first line decides which line end added lines get. Existing lines keep their own, even
    // in a file that mixes them.
    const Line first = doc.LineAt(0);
    const QStringView end = QStringView(doc.m_text).mid(first.end, first.next - first.end);
    if (end == u"\r\n")
        doc.m_lineEnd = u"\r\n";
    else if (end == u"\r")
        doc.m_lineEnd = u"\r";
    return doc;
}

// Without edits this gives back exactly the bytes Parse was handed, including the mark, invalid
// UTF-8 and an odd last byte.
QByteArray IniDocument::Serialize() const
{
    QByteArray out;
    switch (m_encoding) {
    case IniEncoding::Utf16LE: {
        out.reserve(2 + m_text.size() * 2 + 1);
        out.append("\xFF\xFE", 2);
        for (QChar c : m_text) {
            out.append(static_cast<char>(c.unicode() & 0xFF));
            out.append(static_cast<char>(c.unicode() >> 8));
        }
        if (m_oddTrailingByte)
            out.append(m_trailingByte);
        break;
    }
    case IniEncoding::Utf8Bom:
        out.append("\xEF\xBB\xBF", 3);
        [[fallthrough]];
    case IniEncoding::Utf8:
        out.reserve(out.size() + m_text.size());
        EncodeUtf8Lossless(m_text, out);
        break;
    }
    return out;
}

// Capacity is counted rather than size, because the budget concerns the memory actually held.
std::size_t IniDocument::Index::Bytes() const
{
    return sections.capacity() * sizeof(Section) + bySection.capacity() * sizeof(std::uint32_t) +
           byKey.capacity() * sizeof(KeySlot);
}

// Stale asks for a build, Built means the index can be used, and Scan means a build was given up
// or the index was dropped. In Scan the next attempt waits until the text has reached
// m_retryIndexAt, so a text that does not fit the budget is not indexed again at every lookup.
// Since this changes members from const methods without a lock, lookups on one document must not
// run on several threads at once.
bool IniDocument::Indexed() const
{
    if (m_indexState == IndexState::Scan && m_text.size() >= m_retryIndexAt)
        m_indexState = IndexState::Stale;
    if (m_indexState == IndexState::Stale)
        BuildIndex();
    return m_indexState == IndexState::Built;
}

// Pass as extra the memory about to be allocated. The old table still exists while its successor
// is filled, so both count. The budget grows with the text, plus a fixed allowance that lets small
// texts have an index at all.
bool IniDocument::IndexWithinBudget(std::size_t extra) const
{
    const std::size_t budget =
        static_cast<std::size_t>(m_text.size()) * sizeof(QChar) / kIndexBudgetDivisor + kIndexAllowance;
    return m_index.Bytes() + extra <= budget;
}

void IniDocument::DropIndex() const
{
    m_index = {};
    m_indexState = IndexState::Scan;
    // The next attempt comes when the text has doubled: dropped at 100 units, it is retried at
    // 200. An empty text counts as one unit, so the threshold is never 0.
    m_retryIndexAt = std::max<qsizetype>(m_text.size(), 1) * 2;
}

void IniDocument::BuildIndex() const
{
    // Starting from the dropped state means that each early return below leaves the document
    // scanning; the state becomes Built only once the whole text has been gone through.
    DropIndex();
    const qsizetype n = m_text.size();
    // Offsets are stored in 32 bits and kNone is reserved for no position, so a text this long
    // cannot be indexed.
    if (n >= static_cast<qsizetype>(Index::kNone))
        return;
    // The section whose keys count: the first of its name. Keys before any
    // header, and in a later section of a name already seen, are never read.
    std::uint32_t current = Index::kNone;
    const QChar* t = m_text.constData();
    for (qsizetype pos = 0; pos < n;) {
        const auto at = static_cast<std::uint32_t>(pos);
        qsizetype b = pos;
        while (b < n && t[b] != u'\r' && t[b] != u'\n' && IsIniSpace(t[b].unicode()))
            ++b;
        if (b < n && t[b] == u'[') {
            const Line line = LineAt(pos);
            pos = line.next;
            const QStringView name = NameOf(line);
            const std::uint32_t hash = SectionHash(name);
            // Cleared before the lookup, so that a repeated section name leaves no current section
            // and the keys under it are skipped.
            current = Index::kNone;
            if (IndexedSection(name, hash) != Index::kNone)
                continue;
            if (!AddIndexedSection(at, hash))
                return;
            current = static_cast<std::uint32_t>(m_index.sections.size() - 1);
            continue;
        }
        // The rest of LineAt's work, done once: most lines of a file are
        // keys, and a dense file has millions of them.
        qsizetype e = b;
        qsizetype eq = -1;
        for (; e < n && t[e] != u'\r' && t[e] != u'\n'; ++e) {
            if (eq < 0 && t[e] == u'=')
                eq = e;
        }
        // Steps over "\r\n" as one line end; the minimum keeps pos within the text when the last
        // line has none.
        pos = e < n && t[e] == u'\r' && e + 1 < n && t[e + 1] == u'\n' ? e + 2 : std::min(e + 1, n);
        if (b == e || t[b] == u';' || current == Index::kNone)
            continue;
        // Set before the test for an empty name on purpose: a line such as "=5" cannot be looked
        // up, yet a new key still goes after it, just as in the scan in Locate.
        m_index.sections[current].lastKey = at;
        const QStringView name = TrimmedName(QStringView(t + at, (eq >= 0 ? eq : e) - at));
        if (name.isEmpty())
            continue;
        const std::uint32_t hash = KeyHash(current, name);
        // The first line of a name wins, as in FindKey, so later duplicates are not added.
        if (IndexedKeyLine(current, name, hash) == Index::kNone && !AddIndexedKey(at, hash))
            return;
    }
    m_indexState = IndexState::Built;
}

std::uint32_t IniDocument::IndexedSection(QStringView name, std::uint32_t hash) const
{
    // Open addressing with linear probing. A slot holds the ordinal plus 1, so 0 means free.
    // Masking needs a table size that is a power of two, and the endless loop stops because at
    // least half of the slots are free.
    const std::vector<std::uint32_t>& table = m_index.bySection;
    if (table.empty())
        return Index::kNone;
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (table[i] == 0)
            return Index::kNone;
        const Index::Section& s = m_index.sections[table[i] - 1];
        // Equal hashes are only a hint; the name is read again from the header line and compared.
        if (s.hash == hash && NamesEqual(NameOf(LineAt(s.header)), name))
            return table[i] - 1;
    }
}

std::optional<IniDocument::Line> IniDocument::IndexedKey(std::uint32_t section, QStringView key) const
{
    return IndexedKey(section, key, KeyHash(section, key));
}

std::optional<IniDocument::Line> IniDocument::IndexedKey(std::uint32_t section, QStringView key,
                                                         std::uint32_t hash) const
{
    const std::uint32_t pos = IndexedKeyLine(section, key, hash);
    return pos == Index::kNone ? std::nullopt : std::optional<Line>(LineAt(pos));
}

std::uint32_t IniDocument::IndexedKeyLine(std::uint32_t section, QStringView key, std::uint32_t hash) const
{
    // Slots store an offset and a hash but no name, which keeps the index small; the name is read
    // from the text when the hash fits. Keys of all sections share this table, so the offset also
    // has to show that the line belongs to the wanted section.
    const std::vector<Index::KeySlot>& table = m_index.byKey;
    if (table.empty())
        return Index::kNone;
    const Index::Section& s = m_index.sections[section];
    const QChar* t = m_text.constData();
    const qsizetype n = m_text.size();
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Index::KeySlot& slot = table[i];
        if (slot.pos == Index::kNone)
            return Index::kNone;
        // The key lines of a section lie between its header and its last key.
        if (slot.hash != hash || slot.pos <= s.header || slot.pos > s.lastKey)
            continue;
        // The key line's name, as LineAt finds it.
        const qsizetype b = slot.pos;
        qsizetype e = b;
        while (e < n && t[e] != u'\r' && t[e] != u'\n' && t[e] != u'=')
            ++e;
        const QStringView name = TrimmedName(QStringView(t + b, e - b));
        // The exact comparison is tried first because it is cheaper than folding case.
        if (name.size() == key.size() &&
            (std::equal(name.begin(), name.end(), key.begin()) || NamesEqual(name, key)))
            return slot.pos;
    }
}

// The caller must have checked that the name is not indexed yet. On false the whole index is
// already dropped, so ordinals and offsets taken from it are no longer usable.
bool IniDocument::AddIndexedSection(std::uint32_t header, std::uint32_t hash) const
{
    Index& ix = m_index;
    // Room is reserved by hand, 8 sections and then double, so the budget is asked before memory
    // is taken; push_back below then never grows the vector by itself.
    if (ix.sections.size() == ix.sections.capacity()) {
        const std::size_t grown = std::max<std::size_t>(8, ix.sections.size() * 2);
        if (!IndexWithinBudget(grown * sizeof(Index::Section))) {
            DropIndex();
            return false;
        }
        ix.sections.reserve(grown);
    }
    // With lastKey equal to the header, an empty section matches no key line, and its first key is
    // placed right after the header.
    ix.sections.push_back({header, header, hash});
    // At most half full, so a miss ends at a free slot soon.
    if (ix.sections.size() * 2 > ix.bySection.size()) {
        const std::size_t grown = std::max<std::size_t>(16, ix.bySection.size() * 2);
        if (!IndexWithinBudget(grown * sizeof(std::uint32_t))) {
            DropIndex();
            return false;
        }
        std::vector<std::uint32_t> table(grown, 0);
        // The new section is already in the list, so refilling the table enters it as well, and
        // the function returns without the insertion below. The ninth section (9 * 2 > 16) takes
        // the table from 16 to 32 slots.
        for (std::uint32_t o = 0; o < ix.sections.size(); ++o) {
            std::size_t i = ix.sections[o].hash & (grown - 1);
            while (table[i] != 0)
                i = (i + 1) & (grown - 1);
            table[i] = o + 1;
        }
        ix.bySection = std::move(table);
        return true;
    }
    std::size_t i = hash & (ix.bySection.size() - 1);
    while (ix.bySection[i] != 0)
        i = (i + 1) & (ix.bySection.size() - 1);
    ix.bySection[i] = static_cast<std::uint32_t>(ix.sections.size());
    return true;
}

// As with sections, the caller rules out duplicates, and false means the index is gone.
bool IniDocument::AddIndexedKey(std::uint32_t pos, std::uint32_t hash) const
{
    Index& ix = m_index;
    ++ix.keys;
    // The new key is already counted, so the table stays at most half full after the insertion:
    // the 33rd key takes it from 64 to 128 slots.
    if (ix.keys * 2 > ix.byKey.size()) {
        const std::size_t grown = std::max<std::size_t>(64, ix.byKey.size() * 2);
        if (!IndexWithinBudget(grown * sizeof(Index::KeySlot))) {
            DropIndex();
            return false;
        }
        std::vector<Index::KeySlot> table(grown);
        // The stored hashes let old keys move to the new table without reading their names again.
        // The new key is not among them and is inserted below.
        for (const Index::KeySlot& old : ix.byKey) {
            if (old.pos == Index::kNone)
                continue;
            std::size_t i = old.hash & (grown - 1);
            while (table[i].pos != Index::kNone)
                i = (i + 1) & (grown - 1);
            table[i] = old;
        }
        ix.byKey = std::move(table);
    }
    std::size_t i = hash & (ix.byKey.size() - 1);
    while (ix.byKey[i].pos != Index::kNone)
        i = (i + 1) & (ix.byKey.size() - 1);
    ix.byKey[i] = {pos, hash};
    return true;
}

// Moves the stored offsets after m_text has changed. Here at is the place in the old text from
// which everything moved by delta. Hashes do not depend on offsets, so slots stay where they are
// in the tables.
void IniDocument::Spliced(qsizetype at, qsizetype delta)
{
    if (m_indexState != IndexState::Built)
        return;
    if (m_text.size() >= static_cast<qsizetype>(Index::kNone)) {
        DropIndex();
        return;
    }
    const auto from = static_cast<std::uint32_t>(at);
    const auto by = static_cast<std::uint32_t>(delta); // wraps for a shrink, as intended
    // Unsigned addition wraps to the right result: for a shrink by 3, by is 4294967293, and an
    // offset of 10 becomes 7.
    for (Index::Section& s : m_index.sections) {
        if (s.header >= from)
            s.header += by;
        if (s.lastKey >= from)
            s.lastKey += by;
    }
    for (Index::KeySlot& slot : m_index.byKey) {
        if (slot.pos != Index::kNone && slot.pos >= from)
            slot.pos += by;
    }
}

// The way without an index: finds the first header of that name. The span reaches to the next
// header of any name or to the end of the text, so keys under a later header of the same name are
// not part of it.
std::optional<IniDocument::SectionSpan> IniDocument::FindSection(QStringView name) const
{
    const qsizetype n = m_text.size();
    qsizetype pos = 0;
    while (pos < n) {
        const Line line = LineAt(pos);
        pos = line.next;
        if (line.kind != LineKind::Header || !NamesEqual(NameOf(line), name))
            continue;
        SectionSpan span{line.begin, line.next, n};
        while (pos < n) {
            const Line l = LineAt(pos);
            if (l.kind == LineKind::Header) {
                span.end = l.begin;
                break;
            }
            pos = l.next;
        }
        return span;
    }
    return std::nullopt;
}

std::optional<IniDocument::Line> IniDocument::FindKey(const SectionSpan& section, QStringView key) const
{
    for (qsizetype pos = section.body; pos < section.end;) {
        const Line line = LineAt(pos);
        if (line.kind == LineKind::Key && NamesEqual(NameOf(line), key))
            return line;
        pos = line.next;
    }
    return std::nullopt;
}

std::optional<IniDocument::Line> IniDocument::FindValueLine(const QString& section, const QString& key) const
{
    const QStringView k = TrimmedName(key);
    // A line such as "=5" has an empty name, but an empty key never finds it. An empty section
    // name is let through and can match a "[]" header.
    if (k.isEmpty())
        return std::nullopt;
    if (Indexed()) {
        const QStringView name = TrimmedName(section);
        const std::uint32_t s = IndexedSection(name, SectionHash(name));
        return s == Index::kNone ? std::nullopt : IndexedKey(s, k);
    }
    const auto s = FindSection(TrimmedName(section));
    return s ? FindKey(*s, k) : std::nullopt;
}

// Gives the value with outer blanks removed and any quotes still on. It is a view into m_text, so
// the next write makes it unusable.
QStringView IniDocument::RawValue(const Line& line) const
{
    if (line.valueAt < 0)
        return {};
    return Trimmed(QStringView(m_text).mid(line.valueAt, line.end - line.valueAt));
}

// A key with an empty value, or without '=', counts as present here, though GetString answers with
// the default for it.
bool IniDocument::HasKey(const QString& section, const QString& key) const
{
    return FindValueLine(section, key).has_value();
}

QString IniDocument::GetString(const QString& section, const QString& key, const QString& def) const
{
    // A missing key, a line without '=' and an empty value all leave this empty, and ValueText
    // then falls back to def.
    QStringView v;
    if (const auto line = FindValueLine(section, key))
        v = RawValue(*line);
    return ValueText(v, def);
}

// Goes through the text once in file order, following the rules of a lookup: the first section of
// a name and, within it, the first key of a name. The names passed to visit are views into the
// text, so the callback must copy what it keeps and must not write to this document.
void IniDocument::ForEachValue(
    const std::function<void(QStringView section, QStringView key, const QString& value)>& visit) const
{
    QSet<QString> sections; // case-folded, as NamesEqual compares
    QSet<QString> keys;     // of the current section
    QStringView section;
    bool counts = false; // the current section is the first of its name
    const qsizetype n = m_text.size();
    for (qsizetype pos = 0; pos < n;) {
        const Line line = LineAt(pos);
        pos = line.next;
        if (line.kind == LineKind::Header) {
            section = NameOf(line);
            const QString folded = section.toString().toCaseFolded();
            counts = !sections.contains(folded);
            sections.insert(folded);
            // Key names need to be unique within a section only, so each header starts a fresh
            // set.
            keys.clear();
            continue;
        }
        if (line.kind != LineKind::Key || !counts)
            continue;
        const QStringView key = NameOf(line);
        if (key.isEmpty())
            continue;
        const QString folded = key.toString().toCaseFolded();
        if (keys.contains(folded))
            continue;
        keys.insert(folded);
        visit(section, key, ValueText(RawValue(line), QString()));
    }
}

QString IniDocument::ValueText(QStringView raw, const QString& def) const
{
    QStringView v = raw;
    const qsizetype nul = v.indexOf(QChar(u'\0'));
    if (nul >= 0)
        v.truncate(nul);
    // Quotes let a value keep blanks at its ends, since trimming happened outside them. One pair
    // is removed, and a value of just two quotes becomes empty and so yields the default.
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
        v = v.mid(1, v.size() - 2);
    if (v.isEmpty()) {
        qsizetype e = def.size();
        // Only spaces: a default keeps its trailing tabs.
        while (e > 0 && def[e - 1] == u' ')
            --e;
        return def.left(e);
    }
    QString out = v.left(kMaxStringValue).toString();
    if (m_encoding != IniEncoding::Utf16LE) {
        for (QChar& c : out) {
            if (c.unicode() >= kEscapeBase + 0x80 && c.unicode() <= kEscapeBase + 0xFF)
                c = QChar::ReplacementCharacter;
        }
    }
    return out;
}

int IniDocument::GetInt(const QString& section, const QString& key, int def) const
{
    const QString v = GetString(section, key, QString());
    // The default serves a missing or empty value only. Text without a leading number gives 0, and
    // whatever follows the digits is ignored: "12abc" reads as 12.
    if (v.isEmpty())
        return def;
    qsizetype i = 0;
    while (i < v.size() && v[i].unicode() <= u' ')
        ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == u'+' || v[i] == u'-')) {
        negative = v[i] == u'-';
        ++i;
    }
    // Like the Windows reader: digits accumulate modulo 2^32, so
    // "4294967295" reads as -1.
    std::uint32_t value = 0;
    for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i)
        value = value * 10u + static_cast<std::uint32_t>(v[i].unicode() - u'0');
    // Negation is also modulo 2^32, so "-5" becomes 4294967291, which the cast turns into -5.
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

// Reads what EncodeStruct writes: two hex digits per byte, then one checksum byte. The raw value
// is used, so quotes are not removed and the length limit of GetString does not apply.
bool IniDocument::GetStruct(const QString& section, const QString& key, void* dst, std::size_t size) const
{
    const auto line = FindValueLine(section, key);
    if (!line || size > (std::size_t(1) << 24))
        return false;
    const QStringView v = RawValue(*line);
    // Two extra digits hold the checksum, so a value written for a struct of another size is
    // refused: 2 bytes need exactly 6 digits.
    if (static_cast<std::size_t>(v.size()) != 2 * size + 2)
        return false;
    // Bytes are gathered here first; dst is written only once the checksum fits, so a failed read
    // leaves it as it was.
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    unsigned sum = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        int hi = HexDigitValue(v[static_cast<qsizetype>(2 * i)].unicode());
        int lo = HexDigitValue(v[static_cast<qsizetype>(2 * i + 1)].unicode());
        if (hi < 0 || lo < 0)
            return false;
        auto b = static_cast<unsigned char>((hi << 4) | lo);
        // The round after the last byte compares the sum's low eight bits: for bytes 01 FF the sum
        // is 0x100, and the checksum must be 00.
        if (i == size) {
            if (b != (sum & 0xFF))
                return false;
        } else {
            bytes[static_cast<qsizetype>(i)] = static_cast<char>(b);
            sum += b;
        }
    }
    if (size > 0)
        std::memcpy(dst, bytes.constData(), size);
    return true;
}

// Applies to new documents too, and to files whose first line ends in "\n" or has no line end.
QStringView IniDocument::NewLineEnd() const
{
    return m_lineEnd.isEmpty() ? QStringView(u"\n") : m_lineEnd;
}

// Tells WriteString what to do: found is false when the section is missing, key holds the line to
// replace, and otherwise after is the line behind which the new key goes. The hash is filled in
// even for a missing section, so it can be indexed without hashing again.
IniDocument::KeyPlace IniDocument::Locate(QStringView section, QStringView key) const
{
    KeyPlace place;
    place.sectionHash = SectionHash(section);
    if (Indexed()) {
        place.section = IndexedSection(section, place.sectionHash);
        if (place.section == Index::kNone)
            return place;
        place.found = true;
        place.key = IndexedKey(place.section, key);
        // In a section without keys lastKey is the header's offset, so the new key follows the
        // header directly.
        if (!place.key)
            place.after = LineAt(m_index.sections[place.section].lastKey);
        return place;
    }
    const auto s = FindSection(section);
    if (!s)
        return place;
    place.found = true;
    place.key = FindKey(*s, key);
    if (place.key)
        return place;
    // Starting from the header covers a section without keys, the same result the index gives.
    place.after = LineAt(s->header);
    for (qsizetype pos = s->body; pos < s->end;) {
        const Line l = LineAt(pos);
        if (l.kind == LineKind::Key)
            place.after = l;
        pos = l.next;
    }
    return place;
}

// All checks come before the first change, so false means the text is untouched. The value is
// written as given, without quotes, so blanks around it are lost when it is read.
bool IniDocument::WriteString(const QString& rawSection, const QString& rawKey, const QString& value)
{
    const QStringView section = TrimmedName(rawSection);
    const QStringView key = TrimmedName(rawKey);
    if (!IsWritableSection(section) || !IsWritableKey(key) || HasLineBreakOrNul(rawSection) ||
        HasLineBreakOrNul(rawKey) || HasLineBreakOrNul(value))
        return false;
    const QStringView eol = NewLineEnd();

    // Locate brings the index up to date first, so from here it is either built or not in use. The
    // place holds offsets and no views, which is why it can still be used after m_text changes.
    const KeyPlace place = Locate(section, key);
    if (!place.found) {
        // The file's last line gets its line end before the new section.
        if (!m_text.isEmpty() && !m_text.endsWith(u'\n') && !m_text.endsWith(u'\r'))
            m_text += eol;
        const qsizetype header = m_text.size();
        m_text.append(u'[').append(section).append(u']').append(eol);
        const qsizetype keyLine = m_text.size();
        m_text.append(key).append(u'=').append(value).append(eol);
        // Text was added at the end only, so no stored offset has to move; the new section and its
        // key just need entering. If adding the section drops the index, the key is skipped.
        if (m_indexState == IndexState::Built) {
            if (m_text.size() >= static_cast<qsizetype>(Index::kNone))
                DropIndex();
            else if (AddIndexedSection(static_cast<std::uint32_t>(header), place.sectionHash))
                IndexLine(static_cast<std::uint32_t>(m_index.sections.size() - 1), keyLine);
        }
        return true;
    }

    if (place.key) {
        // The key keeps the spelling it has in the file.
        const Line& line = *place.key;
        // The line is rewritten from its start to before its line end, dropping spaces around name
        // and value: "  Dpi = 5" with the value 7 becomes "Dpi=7". The name must be copied now, as
        // it is a view into the text being replaced.
        const QString text = NameOf(line).toString() + u'=' + value;
        m_text.replace(line.begin, line.end - line.begin, text);
        // The line's own start does not move, so its slot stays right. Lines behind it shift by
        // the change in length, here 5 - 9 = -4.
        Spliced(line.end, text.size() - (line.end - line.begin));
        return true;
    }

    // A new line goes right after the section's last key, so comments and
    // blank lines that close the section stay where they are.
    const Line& after = place.after;
    QString text;
    if (after.next == after.end) // the text's last line, without a line end
        text.append(eol);
    // Where the new key's line starts, past the line end that may have been put in front of it.
    const qsizetype added = after.next + text.size();
    text.append(key).append(u'=').append(value).append(eol);
    m_text.insert(after.next, text);
    // Old offsets must move before the new line is indexed; the other way round, the new line's
    // offset would be shifted as well. The state is tested again afterwards because Spliced may
    // have dropped the index.
    Spliced(after.next, text.size());
    if (m_indexState == IndexState::Built)
        IndexLine(place.section, added);
    return true;
}

// Indexes a line just added to the end of a section's keys: a key line, or a
// comment when the key starts with ';'.
void IniDocument::IndexLine(std::uint32_t section, qsizetype pos)
{
    const Line line = LineAt(pos);
    if (line.kind != LineKind::Key)
        return;
    const auto at = static_cast<std::uint32_t>(pos);
    // IndexedKeyLine rejects offsets beyond lastKey, so without this step the new key would not be
    // found. Locate has already shown that the name is new. The result of adding it can be
    // ignored, because a dropped index records that in its state.
    m_index.sections[section].lastKey = at;
    AddIndexedKey(at, KeyHash(section, NameOf(line)));
}

bool IniDocument::WriteInt(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

// Gives the text GetStruct reads, with the low byte of the sum at the end: bytes 12 A0 become
// "12A0B2".
QString IniDocument::EncodeStruct(const void* data, std::size_t size)
{
    static const char16_t kHex[] = u"0123456789ABCDEF";
    QString out;
    out.resize(static_cast<qsizetype>(2 * size + 2));
    const auto* p = static_cast<const unsigned char*>(data);
    unsigned sum = 0;
    qsizetype o = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        // The extra last round writes the checksum instead of a data byte and no longer adds to
        // the sum.
        unsigned char b = i < size ? p[i] : static_cast<unsigned char>(sum & 0xFF);
        if (i < size)
            sum += b;
        out[o++] = QChar(kHex[b >> 4]);
        out[o++] = QChar(kHex[b & 0x0F]);
    }
    return out;
}

// The memory is stored as it lies, so field order, padding and byte order of the struct are part
// of the file format; changing them makes stored values unreadable or wrong.
bool IniDocument::WriteStruct(const QString& section, const QString& key, const void* data, std::size_t size)
{
    return WriteString(section, key, EncodeStruct(data, size));
}

} // namespace q5
