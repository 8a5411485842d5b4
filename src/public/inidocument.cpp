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

IniDocument::Line IniDocument::MakeLine(QString text, LineEnd end, bool* isHeader, QString* headerName)
{
    Line line{std::move(text), QString(), -1, end};
    *isHeader = false;
    QStringView v(line.text);
    qsizetype b = 0;
    while (b < v.size() && IsIniSpace(v[b].unicode()))
        ++b;
    if (b == v.size())
        return line;
    if (v[b] == u'[') {
        qsizetype close = v.indexOf(u']', b + 1);
        if (close >= 0) {
            *isHeader = true;
            *headerName = v.mid(b + 1, close - b - 1).toString();
            return line;
        }
        // A '[' without ']' is no header; the Windows reader takes it as a key line.
    }
    qsizetype eq = v.indexOf(u'=', b);
    if (eq >= 0) {
        line.keyName = Trimmed(v.mid(b, eq - b)).toString();
        line.valueAt = eq + 1;
    } else {
        line.keyName = Trimmed(v.mid(b)).toString();
    }
    return line;
}

IniDocument IniDocument::Parse(const QByteArray& bytes)
{
    IniDocument doc;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    QString text;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        doc.m_encoding = IniEncoding::Utf16LE;
        const qsizetype units = (size - 2) / 2;
        text.resize(units);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < units; ++i)
            out[i] = static_cast<char16_t>(data[2 + 2 * i] | (data[3 + 2 * i] << 8));
        if ((size - 2) % 2) {
            doc.m_oddTrailingByte = true;
            doc.m_trailingByte = static_cast<char>(data[size - 1]);
        }
    } else if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        doc.m_encoding = IniEncoding::Utf8Bom;
        text = DecodeUtf8Lossless(data + 3, size - 3);
    } else {
        text = DecodeUtf8Lossless(data, size);
    }

    doc.m_sections.push_back(Section{}); // text before the first header
    const char16_t* t = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype i = start;
        while (i < n && t[i] != u'\r' && t[i] != u'\n')
            ++i;
        LineEnd end = LineEnd::None;
        qsizetype next = i;
        if (i < n) {
            if (t[i] == u'\n') {
                end = LineEnd::LF;
                next = i + 1;
            } else if (i + 1 < n && t[i + 1] == u'\n') {
                end = LineEnd::CRLF;
                next = i + 2;
            } else {
                end = LineEnd::CR;
                next = i + 1;
            }
            if (doc.m_lineEnd == LineEnd::None)
                doc.m_lineEnd = end;
        }
        bool isHeader = false;
        QString headerName;
        Line line = MakeLine(text.mid(start, i - start), end, &isHeader, &headerName);
        if (isHeader) {
            Section s;
            s.name = std::move(headerName);
            s.hasHeader = true;
            doc.m_sections.push_back(std::move(s));
        }
        doc.m_sections.back().lines.push_back(std::move(line));
        start = next;
    }
    return doc;
}

QByteArray IniDocument::Serialize() const
{
    QString text;
    for (const Section& s : m_sections) {
        for (const Line& l : s.lines) {
            text += l.text;
            switch (l.end) {
            case LineEnd::None:
                break;
            case LineEnd::LF:
                text += u'\n';
                break;
            case LineEnd::CRLF:
                text += u"\r\n";
                break;
            case LineEnd::CR:
                text += u'\r';
                break;
            }
        }
    }
    QByteArray out;
    switch (m_encoding) {
    case IniEncoding::Utf16LE: {
        out.reserve(2 + text.size() * 2 + 1);
        out.append("\xFF\xFE", 2);
        for (QChar c : std::as_const(text)) {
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
        out.reserve(out.size() + text.size());
        EncodeUtf8Lossless(text, out);
        break;
    }
    return out;
}

const IniDocument::Section* IniDocument::FindSection(const QString& name) const
{
    for (const Section& s : m_sections) {
        if (s.hasHeader && NamesEqual(s.name, name))
            return &s;
    }
    return nullptr;
}

IniDocument::Section* IniDocument::FindSection(const QString& name)
{
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

const IniDocument::Line* IniDocument::FindKey(const Section& section, const QString& key)
{
    for (const Line& l : section.lines) {
        if (!l.keyName.isEmpty() && NamesEqual(l.keyName, key))
            return &l;
    }
    return nullptr;
}

const IniDocument::Line* IniDocument::FindValueLine(const QString& section, const QString& key) const
{
    if (key.isEmpty())
        return nullptr;
    const Section* s = FindSection(section);
    return s ? FindKey(*s, key) : nullptr;
}

QString IniDocument::RawValue(const Line& line)
{
    if (line.valueAt < 0)
        return QString();
    return Trimmed(QStringView(line.text).mid(line.valueAt)).toString();
}

bool IniDocument::HasKey(const QString& section, const QString& key) const
{
    return FindValueLine(section, key) != nullptr;
}

QString IniDocument::GetString(const QString& section, const QString& key, const QString& def) const
{
    const Line* line = FindValueLine(section, key);
    if (!line)
        return def;
    QString v = RawValue(*line);
    qsizetype nul = v.indexOf(QChar(u'\0'));
    if (nul >= 0)
        v.truncate(nul);
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
        v = v.mid(1, v.size() - 2);
    if (v.isEmpty())
        return def;
    if (v.size() > kMaxStringValue)
        v.truncate(kMaxStringValue);
    if (m_encoding != IniEncoding::Utf16LE) {
        for (QChar& c : v) {
            if (c.unicode() >= kEscapeBase + 0x80 && c.unicode() <= kEscapeBase + 0xFF)
                c = QChar::ReplacementCharacter;
        }
    }
    return v;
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
    const Line* line = FindValueLine(section, key);
    if (!line || size > (std::size_t(1) << 24))
        return false;
    const QString v = RawValue(*line);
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

IniDocument::LineEnd IniDocument::NewLineEnd() const
{
    return m_lineEnd == LineEnd::None ? LineEnd::LF : m_lineEnd;
}

bool IniDocument::WriteString(const QString& section, const QString& key, const QString& value)
{
    if (!IsWritableSection(section) || !IsWritableKey(key) || HasLineBreakOrNul(value))
        return false;
    bool isHeader = false;
    QString unused;
    const LineEnd eol = NewLineEnd();

    Section* s = FindSection(section);
    if (!s) {
        // The file's last line gets its line end before the new section.
        for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it) {
            if (!it->lines.empty()) {
                if (it->lines.back().end == LineEnd::None)
                    it->lines.back().end = eol;
                break;
            }
        }
        Section ns;
        ns.name = section;
        ns.hasHeader = true;
        ns.lines.push_back(MakeLine(u'[' + section + u']', eol, &isHeader, &unused));
        ns.lines.push_back(MakeLine(key + u'=' + value, eol, &isHeader, &unused));
        m_sections.push_back(std::move(ns));
        return true;
    }

    for (Line& l : s->lines) {
        if (!l.keyName.isEmpty() && NamesEqual(l.keyName, key)) {
            // The key keeps the spelling it has in the file.
            l = MakeLine(l.keyName + u'=' + value, l.end, &isHeader, &unused);
            return true;
        }
    }

    // Append after the section's last non-blank line, so blank lines that
    // separate it from the next section stay where they are.
    std::size_t at = s->lines.size();
    while (at > 1 && s->lines[at - 1].keyName.isEmpty() && Trimmed(s->lines[at - 1].text).isEmpty())
        --at;
    Line& before = s->lines[at - 1];
    if (before.end == LineEnd::None)
        before.end = eol;
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at),
                    MakeLine(key + u'=' + value, eol, &isHeader, &unused));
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
