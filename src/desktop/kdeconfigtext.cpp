#include "desktop/kdeconfigtext.h"

#include <optional>

namespace q5::platform {

namespace {

struct Header
{
    QByteArrayList names;
    bool immutable = false;
};

// "[A][B][$i]" gives A, B and the immutable mark; nullopt for a line that is
// no group header.
std::optional<Header> ParseHeader(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('[') || !t.endsWith(']'))
        return std::nullopt;
    Header header;
    qsizetype at = 0;
    while (at < t.size()) {
        if (t[at] != '[')
            return std::nullopt;
        const qsizetype end = t.indexOf(']', at);
        if (end < 0)
            return std::nullopt;
        const QByteArray part = t.mid(at + 1, end - at - 1);
        if (part.startsWith('$'))
            header.immutable = header.immutable || part.contains('i');
        else
            header.names.append(part);
        at = end + 1;
    }
    return header;
}

struct KeyLine
{
    QByteArray key;
    bool immutable = false;
    bool localised = false;
};

// "Key[$i]=v" gives Key, immutable; "Name[de]=v" a localised entry, which is
// another key than "Name". Comments and lines without '=' give nullopt.
std::optional<KeyLine> ParseKey(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    const qsizetype eq = t.indexOf('=');
    if (t.isEmpty() || t.startsWith('#') || eq <= 0)
        return std::nullopt;
    QByteArray key = t.left(eq).trimmed();
    KeyLine parsed;
    const qsizetype bracket = key.indexOf('[');
    if (bracket > 0) {
        for (const QByteArray& option : key.mid(bracket).split(']')) {
            const QByteArray o = option.startsWith('[') ? option.mid(1) : option;
            if (o.startsWith('$'))
                parsed.immutable = parsed.immutable || o.contains('i');
            else if (!o.isEmpty())
                parsed.localised = true;
        }
        key.truncate(bracket);
    }
    parsed.key = key.trimmed();
    return parsed;
}

} // namespace

KdeConfigEdit SetKdeConfigValues(const QByteArray& text, const std::vector<KdeConfigValue>& values)
{
    QByteArrayList lines = text.split('\n');
    // A text ending in a line end splits into a last empty piece: that piece
    // is the end, not a line.
    const bool endsWithNewline = text.isEmpty() || text.endsWith('\n');
    if (endsWithNewline)
        lines.removeLast();

    KdeConfigEdit edit;
    for (const KdeConfigValue& v : values) {
        const QByteArray group = v.group.toUtf8();
        const QByteArray key = v.key.toUtf8();
        const QByteArray entry = key + '=' + v.value.toUtf8();
        bool fileImmutable = false;
        bool seenGroup = false;
        bool inGroup = false;
        bool groupImmutable = false;
        bool written = false;
        bool locked = false;
        qsizetype lastOfGroup = -1; // the header or last entry of the group's last block
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (const auto header = ParseHeader(lines[i])) {
                // A "[$i]" before every group locks the whole file.
                if (header->names.isEmpty()) {
                    fileImmutable = fileImmutable || (header->immutable && !seenGroup);
                    continue;
                }
                seenGroup = true;
                inGroup = header->names == QByteArrayList{group};
                if (inGroup) {
                    groupImmutable = header->immutable;
                    lastOfGroup = i;
                }
                continue;
            }
            if (!inGroup)
                continue;
            const auto parsed = ParseKey(lines[i]);
            // A comment before the next group belongs to that group.
            if (parsed)
                lastOfGroup = i;
            if (!parsed || parsed->key != key || parsed->localised)
                continue;
            if (fileImmutable || groupImmutable || parsed->immutable) {
                locked = true;
                continue;
            }
            lines[i] = entry;
            written = true;
        }
        if (fileImmutable || (lastOfGroup >= 0 && groupImmutable))
            locked = true;
        if (locked) {
            edit.locked.append(v.group + u'/' + v.key);
            continue;
        }
        if (written)
            continue;
        if (lastOfGroup >= 0) {
            lines.insert(lastOfGroup + 1, entry);
        } else {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines.append(QByteArray());
            lines.append('[' + group + ']');
            lines.append(entry);
        }
    }
    edit.text = lines.join('\n');
    if (!lines.isEmpty())
        edit.text += '\n';
    return edit;
}

} // namespace q5::platform
