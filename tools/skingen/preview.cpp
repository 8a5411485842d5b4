#include "contactsheet.h"
#include "paint.h"
#include "strings.h"

#include "public/settingsrecord.h"
#include "public/warning.h"

#include <QFontMetrics>
#include <QImage>

#include <cstdio>

// A rough picture of each window as the program will show it: the Main
// picture with the captions the program draws from string.ini laid over it
// the way its skinned buttons lay them out. For reviewing the skin only.

namespace skingen {

namespace {

QString CaptionText(const Control& c)
{
    if (c.caption.layout == CaptionLayout::None)
        return {};
    return c.caption.section.isEmpty() ? c.text : StringText(c.caption.section, c.caption.key);
}

void DrawCaption(QPainter& p, const Control& c, const QString& text, const QColor& colour)
{
    const Caption& cap = c.caption;
    const QFont font = CaptionFont(cap.bold ? cap.cellHeight + 1 : cap.cellHeight, cap.bold);
    const QFontMetrics m(font);
    p.save();
    p.translate(c.rect.topLeft());
    p.setFont(font);
    p.setPen(colour);
    const int w = c.rect.width();
    const int h = c.rect.height();
    const int th = m.height();
    const QRect inner(QPoint(5, h / 2 - th / 2), QPoint(w - 5 - 1, h - 1));
    switch (cap.layout) {
    case CaptionLayout::None:
        break;
    case CaptionLayout::Centred:
        p.drawText(inner, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
        break;
    case CaptionLayout::Left:
        p.drawText(inner.adjusted(cap.indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   text);
        break;
    case CaptionLayout::AtIndent:
        p.drawText(QPoint(cap.indent, h / 2 - th / 2 + m.ascent()), text);
        break;
    case CaptionLayout::Area:
        p.drawText(cap.area,
                   (cap.areaLeft ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter | Qt::TextSingleLine,
                   text);
        break;
    }
    p.restore();
}

} // namespace

QImage Preview(const SkinWindow& w, int set, const SkinSet& skin)
{
    const QString file = w.sets[std::size_t(set)].prefix + QStringLiteral("_normal.bmp");
    QImage image;
    for (const Picture& pic : skin.pictures) {
        if (pic.fileName == file)
            image = pic.image;
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PositionSection& section : w.positions) {
        for (const Control& c : section.controls) {
            if (!(c.sets == 0 || (c.sets & (1u << set))))
                continue;
            QColor colour(255, 255, 255);
            if (c.look == Look::Tab && c.number == set + 1)
                colour = Colour::kAccent;
            if (c.look == Look::MouseLabel) {
                Control label = c;
                label.caption = {
                    {}, 0, 14, false, CaptionLayout::Area, 0, QRect(5, 0, c.rect.width() - 30, 24)};
                const QString text =
                    StringText(QStringLiteral("STRING_FUNCTION"), q5::kDefaultButtonFunc[c.number]);
                p.save();
                p.translate(c.rect.topLeft());
                p.setFont(CaptionFont(14, false));
                p.setPen(colour);
                p.drawText(label.caption.area, Qt::AlignLeft | Qt::AlignVCenter, text);
                p.restore();
                continue;
            }
            if (c.look == Look::Swatch) {
                // Filled with the group's factory colour, captioned in its inverse.
                const std::uint32_t ref = q5::kDefaultLedColor[c.number - 4];
                const QColor fill(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
                p.fillRect(c.rect, fill);
                colour = QColor(255 - fill.red(), 255 - fill.green(), 255 - fill.blue());
            }
            const QString text = CaptionText(c);
            if (!text.isEmpty())
                DrawCaption(p, c, text, colour);
        }
    }
    if (w.skinName == QStringLiteral("skin_warn")) {
        p.setFont(CaptionFont(16, true));
        p.setPen(Qt::white);
        p.drawText(
            QRect(73, 29, 227, 84), Qt::TextWordWrap | Qt::TextDontClip,
            StringText(QStringLiteral("STRING_WARNING"),
                       q5::MessageNumber(set == 0 ? q5::Warning::NotApplied : q5::Warning::UnsavedChanges)));
    }
    p.end();
    return image;
}

bool WritePreview(const SkinSet& skin, const QString& path)
{
    SkinSet previews;
    for (const SkinWindow& w : AllWindows()) {
        for (int k = 0; k < int(w.sets.size()); ++k)
            previews.pictures.push_back({w.sets[std::size_t(k)].prefix, Preview(w, k, skin)});
    }
    return WriteContactSheet(previews, path);
}

} // namespace skingen
