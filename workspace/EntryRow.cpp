/*
 * Shows one file entry as a painted row: icon, name, and for files the size at the right edge. The
 * size text, icon and tooltip are worked out once in the constructor, while the name is elided at
 * each paint to the room that is left. The size hints and the name's rectangle count the same
 * margins, icon and gaps, so these sums must change together.
 */
#include "workspace/EntryRow.h"

#include "workspace/DateFormats.h"
#include "workspace/TextStyles.h"

#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>
#include <cmath>

namespace {

constexpr int iconSide = 18;
constexpr int spacing = 6;
// The least room a flexible gap keeps.
constexpr int minimumGap = 8;

} // namespace

// The icon and size text are built from m_entry, not from the moved-out parameter, so m_entry must
// be declared before both.
EntryRow::EntryRow(FileEntry entry, QWidget *parent)
    : QWidget(parent), m_entry(std::move(entry)),
      m_icon(QFileIconProvider().icon(QFileInfo(m_entry.url.toLocalFile()))),
      m_sizeText(sizeText(m_entry))
{
    setContentsMargins(6, 3, 6, 3);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(helpText(m_entry));
}

// Selection changes colours only, so a repaint is enough and the layout is left alone.
void EntryRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

// Folders and PDFs get the primary colour, everything else the secondary one. Only the last suffix
// counts, in either case: "a.PDF" matches, "a.pdf.zip" does not.
ForegroundStyle EntryRow::nameStyle(const FileEntry &entry)
{
    if (entry.isDirectory)
        return ForegroundStyle::primary;
    const bool pdf =
        QFileInfo(entry.url.toLocalFile()).suffix().compare(u"pdf", Qt::CaseInsensitive) == 0;
    return pdf ? ForegroundStyle::primary : ForegroundStyle::secondary;
}

QString EntryRow::sizeText(const FileEntry &entry, const QLocale &locale)
{
    if (entry.isDirectory)
        return {};
    // A negative size is shown as 0 Bytes.
    const qint64 bytes = std::max<qint64>(0, entry.size);
    if (bytes < 1000)
        return locale.toString(bytes) +
               (bytes == 1 ? QStringLiteral(" Byte") : QStringLiteral(" Bytes"));
    static const char *const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes);
    for (int unit = 0; unit < 6; ++unit) {
        value /= 1000.0;
        // Kilobytes whole, megabytes with one place, larger units with two.
        const int places = std::min(unit, 2);
        const double scale = std::pow(10.0, places);
        const double rounded = std::round(value * scale) / scale;
        // The rounded value decides the unit, so "1000 KB" never appears: 999,600 bytes round to
        // 1000 KB, go on to 0.9996 MB and show as 1.0 with the locale's decimal sign. The last
        // unit takes whatever remains.
        if (rounded < 1000.0 || unit == 5)
            return locale.toString(rounded, 'f', places) + u' ' + QLatin1String(units[unit]);
    }
    return {};
}

// Without a modification time the text is empty, and the row then has no tooltip.
QString EntryRow::helpText(const FileEntry &entry, const QLocale &locale)
{
    if (!entry.modified)
        return {};
    const QDateTime local = entry.modified->toLocalTime();
    return QStringLiteral("Geändert: ") +
           locale.toString(local.date(), abbreviatedDateFormat(locale)) + QStringLiteral(", ") +
           locale.toString(local.time(), shortenedTimeFormat(locale));
}

// The room for the name, between the icon and the size text. With contents from x = 6 to 193 and a
// size text 40 pixels wide, the right edge is 193 - 40 - 20 = 133 and the left one 6 + 18 + 6 =
// 30.
QRect EntryRow::nameRect() const
{
    const QRect area = contentsRect();
    int right = area.right();
    if (!m_sizeText.isEmpty())
        right -= QFontMetrics(captionFont(this)).horizontalAdvance(m_sizeText) + 2 * spacing +
                 minimumGap;
    const int left = area.left() + iconSide + spacing;
    // Keeps the rectangle at least one pixel wide when the size text takes all the room.
    return QRect(QPoint(left, area.top()), QPoint(std::max(left, right), area.bottom()));
}

QString EntryRow::displayedName() const
{
    return fontMetrics().elidedText(m_entry.name, Qt::ElideMiddle, nameRect().width());
}

QSize EntryRow::sizeHint() const
{
    const QMargins m = contentsMargins();
    // One pixel more than the advance, which elision measures with its bearings.
    int width = m.left() + iconSide + spacing +
                int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_entry.name))) + 1 +
                m.right();
    if (!m_sizeText.isEmpty())
        width += 2 * spacing + minimumGap +
                 QFontMetrics(captionFont(this)).horizontalAdvance(m_sizeText);
    const int height = std::max(iconSide, fontMetrics().height()) + m.top() + m.bottom();
    return {width, height};
}

QSize EntryRow::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    const QMargins m = contentsMargins();
    // The name may shrink to "W…W", but the size text keeps its full width.
    int width = m.left() + iconSide + spacing +
                fontMetrics().horizontalAdvance(QStringLiteral("W…W")) + m.right();
    if (!m_sizeText.isEmpty())
        width += 2 * spacing + minimumGap +
                 QFontMetrics(captionFont(this)).horizontalAdvance(m_sizeText);
    return {width, hint.height()};
}

void EntryRow::changeEvent(QEvent *event)
{
    // Both hints are measured with the font, so the layout must ask for them again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void EntryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QRect iconRect(area.left(), area.top() + (area.height() - iconSide) / 2, iconSide,
                         iconSide);
    m_icon.paint(&painter, iconRect, Qt::AlignCenter, QIcon::Normal);

    painter.setPen(foregroundColor(palette(), nameStyle(m_entry), m_selected));
    painter.setFont(font());
    painter.drawText(nameRect(), Qt::AlignLeft | Qt::AlignVCenter, displayedName());

    if (!m_sizeText.isEmpty()) {
        painter.setFont(captionFont(this));
        painter.setPen(foregroundColor(palette(), ForegroundStyle::tertiary, m_selected));
        // Drawn over the whole row; it stays clear of the name because nameRect leaves out its
        // width and the gap.
        painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, m_sizeText);
    }
}
