#include "public/inidocument.h"

#include <QStringView>

#include <algorithm>
#include <cstring>

namespace q5 {

namespace {

constexpr qsizetype kMaxStringValue = 4095;

// The blanks the Windows reader strips around names and values; 0x1A is the
// old end-of-file mark.
bool IsIniSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\n' || c == 0x1A;
}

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

bool NamesEqual(QStringView a, QStringView b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// Bytes that are not valid UTF-8 become U+DC80..U+DCFF on decoding and turn
// back into the same bytes on encoding, so a rewrite never changes a line we
// did not touch. Reads hand them out as U+FFFD.
constexpr char16_t kEscapeBase = 0xDC00;

QString DecodeUtf8Lossless(const unsigned char* p, qsizetype n)
{
    QString out;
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
            char32_t cp = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            ++i;
            out.append(static_cast<char>(0xF0 | (cp >> 18)));
            out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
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
    return !name.isEmpty() && !HasLineBreakOrNul(name) && !name.contains(u']');
}

bool IsWritableKey(QStringView name)
{
    QStringView t = Trimmed(name);
    return !t.isEmpty() && !HasLineBreakOrNul(name) && !name.contains(u'=') && !t.startsWith(u'[');
}

} // namespace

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
        const QStringView name = Trimmed(v.mid(1, close - 1));
        line.kind = LineKind::Header;
        line.nameBegin = name.data() - t;
        line.nameEnd = line.nameBegin + name.size();
        return line;
    }
    line.kind = LineKind::Key;
    const qsizetype eq = v.indexOf(u'=');
    const QStringView name = Trimmed(eq >= 0 ? v.left(eq) : v);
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
        for (qsizetype i = 0; i < units; ++i)
            out[i] = static_cast<char16_t>(data[2 + 2 * i] | (data[3 + 2 * i] << 8));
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

    const Line first = doc.LineAt(0);
    const QStringView end = QStringView(doc.m_text).mid(first.end, first.next - first.end);
    if (end == u"\r\n")
        doc.m_lineEnd = u"\r\n";
    else if (end == u"\r")
        doc.m_lineEnd = u"\r";
    doc.IndexHeaders();
    return doc;
}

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

void IniDocument::IndexHeaders()
{
    m_headers.clear();
    m_headersIndexed = true;
    const QChar* t = m_text.constData();
    const qsizetype n = m_text.size();
    for (qsizetype pos = 0; pos < n;) {
        qsizetype b = pos;
        while (b < n && t[b] != u'\r' && t[b] != u'\n' && IsIniSpace(t[b].unicode()))
            ++b;
        if (b < n && t[b] == u'[') {
            if (m_headers.size() == kMaxIndexedHeaders) {
                m_headers = {};
                m_headersIndexed = false;
                return;
            }
            m_headers.push_back(pos);
        }
        while (b < n && t[b] != u'\r' && t[b] != u'\n')
            ++b;
        pos = b < n && t[b] == u'\r' && b + 1 < n && t[b + 1] == u'\n' ? b + 2 : b + 1;
    }
}

void IniDocument::Spliced(qsizetype at, qsizetype delta)
{
    for (qsizetype& header : m_headers) {
        if (header >= at)
            header += delta;
    }
}

std::optional<IniDocument::SectionSpan> IniDocument::FindSection(QStringView name) const
{
    const qsizetype n = m_text.size();
    if (m_headersIndexed) {
        for (std::size_t i = 0; i < m_headers.size(); ++i) {
            const Line line = LineAt(m_headers[i]);
            if (NamesEqual(NameOf(line), name))
                return SectionSpan{line.begin, line.next, i + 1 < m_headers.size() ? m_headers[i + 1] : n};
        }
        return std::nullopt;
    }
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
    const QStringView k = Trimmed(key);
    if (k.isEmpty())
        return std::nullopt;
    const auto s = FindSection(Trimmed(section));
    return s ? FindKey(*s, k) : std::nullopt;
}

QStringView IniDocument::RawValue(const Line& line) const
{
    if (line.valueAt < 0)
        return {};
    return Trimmed(QStringView(m_text).mid(line.valueAt, line.end - line.valueAt));
}

bool IniDocument::HasKey(const QString& section, const QString& key) const
{
    return FindValueLine(section, key).has_value();
}

QString IniDocument::GetString(const QString& section, const QString& key, const QString& def) const
{
    QStringView v;
    if (const auto line = FindValueLine(section, key))
        v = RawValue(*line);
    const qsizetype nul = v.indexOf(QChar(u'\0'));
    if (nul >= 0)
        v.truncate(nul);
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
        v = v.mid(1, v.size() - 2);
    if (v.isEmpty()) {
        qsizetype e = def.size();
        while (e > 0 && IsIniSpace(def[e - 1].unicode()))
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
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

bool IniDocument::GetStruct(const QString& section, const QString& key, void* dst, std::size_t size) const
{
    const auto line = FindValueLine(section, key);
    if (!line || size > (std::size_t(1) << 24))
        return false;
    const QStringView v = RawValue(*line);
    if (static_cast<std::size_t>(v.size()) != 2 * size + 2)
        return false;
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    unsigned sum = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        int hi = HexDigitValue(v[static_cast<qsizetype>(2 * i)].unicode());
        int lo = HexDigitValue(v[static_cast<qsizetype>(2 * i + 1)].unicode());
        if (hi < 0 || lo < 0)
            return false;
        auto b = static_cast<unsigned char>((hi << 4) | lo);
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

QStringView IniDocument::NewLineEnd() const
{
    return m_lineEnd.isEmpty() ? QStringView(u"\n") : m_lineEnd;
}

bool IniDocument::WriteString(const QString& rawSection, const QString& rawKey, const QString& value)
{
    const QStringView section = Trimmed(rawSection);
    const QStringView key = Trimmed(rawKey);
    if (!IsWritableSection(section) || !IsWritableKey(key) || HasLineBreakOrNul(rawSection) ||
        HasLineBreakOrNul(rawKey) || HasLineBreakOrNul(value))
        return false;
    const QStringView eol = NewLineEnd();

    const auto s = FindSection(section);
    if (!s) {
        // The file's last line gets its line end before the new section.
        if (!m_text.isEmpty() && !m_text.endsWith(u'\n') && !m_text.endsWith(u'\r'))
            m_text += eol;
        if (m_headersIndexed && m_headers.size() < kMaxIndexedHeaders) {
            m_headers.push_back(m_text.size());
        } else {
            m_headers = {};
            m_headersIndexed = false;
        }
        m_text.append(u'[').append(section).append(u']').append(eol);
        m_text.append(key).append(u'=').append(value).append(eol);
        return true;
    }

    if (const auto line = FindKey(*s, key)) {
        // The key keeps the spelling it has in the file.
        const QString text = NameOf(*line).toString() + u'=' + value;
        m_text.replace(line->begin, line->end - line->begin, text);
        Spliced(line->begin, text.size() - (line->end - line->begin));
        return true;
    }

    // A new line goes right after the section's last key, so comments and
    // blank lines that close the section stay where they are.
    Line after = LineAt(s->header);
    for (qsizetype pos = s->body; pos < s->end;) {
        const Line l = LineAt(pos);
        if (l.kind == LineKind::Key)
            after = l;
        pos = l.next;
    }
    QString text;
    if (after.next == after.end) // the text's last line, without a line end
        text.append(eol);
    text.append(key).append(u'=').append(value).append(eol);
    m_text.insert(after.next, text);
    Spliced(after.next, text.size());
    return true;
}

bool IniDocument::WriteInt(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

QString IniDocument::EncodeStruct(const void* data, std::size_t size)
{
    static const char16_t kHex[] = u"0123456789ABCDEF";
    QString out;
    out.resize(static_cast<qsizetype>(2 * size + 2));
    const auto* p = static_cast<const unsigned char*>(data);
    unsigned sum = 0;
    qsizetype o = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        unsigned char b = i < size ? p[i] : static_cast<unsigned char>(sum & 0xFF);
        if (i < size)
            sum += b;
        out[o++] = QChar(kHex[b >> 4]);
        out[o++] = QChar(kHex[b & 0x0F]);
    }
    return out;
}

bool IniDocument::WriteStruct(const QString& section, const QString& key, const void* data, std::size_t size)
{
    return WriteString(section, key, EncodeStruct(data, size));
}

} // namespace q5
