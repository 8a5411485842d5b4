#include "paint.h"
#include "skinmodel.h"
#include "strings.h"

#include "public/inidocument.h"

#include <QFontMetrics>

namespace skingen {

namespace {

State StateOfKey(const QString& key)
{
    if (key.startsWith(QStringLiteral("Over")))
        return State::Over;
    if (key.startsWith(QStringLiteral("Down")))
        return State::Down;
    if (key.startsWith(QStringLiteral("Disabled")))
        return State::Disabled;
    return State::Normal;
}

QString FileStem(const QString& key)
{
    const State s = StateOfKey(key);
    switch (s) {
    case State::Normal:
        return QStringLiteral("normal");
    case State::Over:
        return QStringLiteral("over");
    case State::Down:
        return QStringLiteral("down");
    case State::Disabled:
        return QStringLiteral("disabled");
    }
    return QStringLiteral("normal");
}

bool OnSet(const Control& c, int set)
{
    return c.sets == 0 || (c.sets & (1u << set)) != 0;
}

QImage RenderPicture(const SkinWindow& w, int set, State state, bool alternate)
{
    QImage image(w.size, QImage::Format_RGB32);
    image.fill(Colour::kFrameDark);
    QPainter p(&image);
    if (w.backdrop)
        w.backdrop(p, set);
    // Frames of what the program draws itself go under every control.
    for (const PositionSection& section : w.positions) {
        for (const Control& c : section.controls) {
            if (!OnSet(c, set) || c.rect.isEmpty())
                continue;
            if (c.look == Look::ListFrame || c.look == Look::EditFrame)
                PaintWellFrame(p, c.rect);
        }
    }
    for (const PositionSection& section : w.positions) {
        for (const Control& c : section.controls) {
            if (!OnSet(c, set) || c.rect.isEmpty())
                continue;
            p.save();
            p.setClipRect(c.rect);
            if (!(w.custom && w.custom(p, c, state, alternate)))
                PaintGenericLook(p, c, state);
            p.restore();
        }
    }
    p.end();
    return image;
}

QImage RenderMask(const SkinWindow& w)
{
    QImage mask(w.size, QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(w.shape(), Qt::black);
    p.end();
    // Two colours, so the PNG is one bit a pixel: the window decodes its
    // mask before its first frame, and inflating a 24-bit one costs more
    // than everything else in that picture's load.
    return mask.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

QString Record(const Control& c)
{
    // name, x, y, width, height, text, flag: the text is the field between
    // the last two commas, so it may hold no comma itself.
    Q_ASSERT(!c.text.contains(u',') && !c.name.contains(u','));
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
        .arg(c.name)
        .arg(c.rect.x())
        .arg(c.rect.y())
        .arg(c.rect.width())
        .arg(c.rect.height())
        .arg(c.text, c.flag ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

} // namespace

void RenderWindow(const SkinWindow& w, SkinSet& out)
{
    q5::IniDocument doc = q5::IniDocument::Parse(
        QStringLiteral("; Skin of %1. Made by tools/skingen; edit the generator, not this file.\n")
            .arg(w.skinName)
            .toUtf8());

    QString maskName;
    const bool anyMask =
        std::any_of(w.sets.begin(), w.sets.end(), [](const PictureSet& s) { return s.mask; });
    if (anyMask && !w.maskFile.isEmpty()) {
        maskName = w.maskFile;
        out.pictures.push_back({maskName, RenderMask(w)});
    }

    for (int k = 0; k < int(w.sets.size()); ++k) {
        const PictureSet& set = w.sets[std::size_t(k)];
        if (set.mask) {
            QString name = maskName;
            if (name.isEmpty()) {
                name = set.prefix + QStringLiteral("_mask.png");
                out.pictures.push_back({name, RenderMask(w)});
            }
            doc.WriteString(set.section, QStringLiteral("Mask"), name);
        }
        for (const QString& key : set.keys) {
            // Uncompressed: the windows load these at every start, and a bitmap
            // decodes several times faster than a PNG of the same picture.
            const QString file = set.prefix + u'_' + FileStem(key) + QStringLiteral(".bmp");
            doc.WriteString(set.section, key, file);
            out.pictures.push_back({file, RenderPicture(w, k, StateOfKey(key), false)});
        }
        if (set.alternate) {
            // The second looks of the main window's panel button, read under
            // the same section.
            for (const QString& key :
                 {QStringLiteral("Main_a"), QStringLiteral("Over_a"), QStringLiteral("Down_a")}) {
                const QString file = set.prefix + u'_' + FileStem(key) + QStringLiteral("_a.bmp");
                doc.WriteString(set.section, key, file);
                out.pictures.push_back({file, RenderPicture(w, k, StateOfKey(key), true)});
            }
        }
    }

    for (const PositionSection& section : w.positions) {
        for (const Control& c : section.controls)
            doc.WriteString(section.name, QString::number(c.number), Record(c));
    }
    out.files[w.skinName + QStringLiteral(".ini")] = doc.Serialize();
}

QStringList CheckCaptions(const SkinWindow& w)
{
    QStringList problems;
    for (const PositionSection& section : w.positions) {
        for (const Control& c : section.controls) {
            const Caption& cap = c.caption;
            if (cap.layout == CaptionLayout::None)
                continue;
            const QString text = cap.section.isEmpty() ? c.text : StringText(cap.section, cap.key);
            if (text.isEmpty()) {
                problems << QStringLiteral("%1 %2/%3: no caption text")
                                .arg(w.skinName, section.name)
                                .arg(c.number);
                continue;
            }
            // The program draws a bold caption one unit taller.
            const QFont font = CaptionFont(cap.bold ? cap.cellHeight + 1 : cap.cellHeight, cap.bold);
            const QFontMetrics m(font);
            int room = 0;
            int height = c.rect.height();
            switch (cap.layout) {
            case CaptionLayout::None:
                break;
            case CaptionLayout::Centred:
                room = c.rect.width() - 10;
                break;
            case CaptionLayout::Left:
                room = c.rect.width() - 10 - cap.indent;
                break;
            case CaptionLayout::AtIndent:
                room = c.rect.width() - cap.indent;
                break;
            case CaptionLayout::Area:
                room = cap.area.width();
                height = cap.area.height();
                break;
            }
            const int need = m.horizontalAdvance(text);
            if (need > room)
                problems << QStringLiteral("%1 %2/%3: \"%4\" needs %5 px, has %6")
                                .arg(w.skinName, section.name)
                                .arg(c.number)
                                .arg(text)
                                .arg(need)
                                .arg(room);
            if (m.ascent() + m.descent() > height + 2)
                problems << QStringLiteral("%1 %2/%3: caption %4 px tall in %5 px")
                                .arg(w.skinName, section.name)
                                .arg(c.number)
                                .arg(m.ascent() + m.descent())
                                .arg(height);
        }
    }
    return problems;
}

} // namespace skingen
