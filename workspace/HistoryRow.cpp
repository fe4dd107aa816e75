/*
 * Shows one history entry as a clickable row and keeps its look in step with whether the file
 * exists. The last result of that test is held in m_present, which drives the icon, the tooltip,
 * the enabled state and the opacity of the remove button. Showing, hovering, opening the context
 * menu and painting each test the file again and pass a change on to showPresence. Actions go out
 * to the desktop object or the history; the row changes neither its entry nor its own lifetime.
 */
#include "workspace/HistoryRow.h"

#include "platform/DesktopActions.h"
#include "platform/SymbolIcons.h"
#include "workspace/DateFormats.h"
#include "workspace/ElidedLabel.h"
#include "workspace/ForegroundStyle.h"
#include "workspace/PlainButton.h"
#include "workspace/SaveHistory.h"
#include "workspace/TextStyles.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr qreal restingOpacity = 0.35;
const QString separator = QStringLiteral(" · ");

QUrl fileUrl(const HistoryEntry &entry)
{
    return QUrl::fromLocalFile(entry.path);
}

} // namespace

HistoryRow::HistoryRow(HistoryEntry entry, SaveHistory *history, DesktopActions *desktop,
                       QWidget *parent)
    : QWidget(parent), m_entry(std::move(entry)), m_history(history), m_desktop(desktop),
      m_main(new PlainButton), m_icon(new QLabel), m_name(new ElidedLabel),
      m_detail(new ElidedLabel), m_remove(new QToolButton),
      m_removeOpacity(new QGraphicsOpacityEffect(m_remove))
{
    setObjectName(QStringLiteral("historyRow"));
    // Makes Qt repaint the row when the pointer enters or leaves, which also brings paintEvent's
    // file test.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_main->setObjectName(QStringLiteral("historyRowButton"));
    m_main->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_name->setObjectName(QStringLiteral("historyName"));
    m_name->setText(nameText(m_entry));
    m_name->setElideMode(Qt::ElideMiddle);
    m_detail->setObjectName(QStringLiteral("historyDetail"));
    m_detail->setText(detailText(m_entry));
    m_detail->setElideMode(Qt::ElideRight);
    m_detail->setFont(captionFont(this));
    setTextColor(m_detail, foregroundColor(palette(), ForegroundStyle::secondary));
    // These widgets lie on top of the button and would otherwise receive the mouse events meant
    // for it.
    for (QWidget *part : {static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_name),
                          static_cast<QWidget *>(m_detail)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(1);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(m_name);
    lines->addWidget(m_detail);
    auto *content = new QHBoxLayout(m_main);
    content->setSpacing(6);
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(m_icon, 0, Qt::AlignVCenter);
    content->addLayout(lines, 1);
    connect(m_main, &PlainButton::clicked, this, &HistoryRow::revealInFileManager);

    m_remove->setObjectName(QStringLiteral("historyRemoveButton"));
    m_remove->setAutoRaise(true);
    m_remove->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_remove->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"),
                                 foregroundColor(palette(), ForegroundStyle::secondary)));
    m_remove->setAccessibleName(QStringLiteral("Aus der Historie entfernen"));
    m_remove->setToolTip(
        QStringLiteral("Nur aus der Historie entfernen – die Datei bleibt erhalten"));
    m_remove->setGraphicsEffect(m_removeOpacity);
    connect(m_remove, &QToolButton::clicked, this, &HistoryRow::removeEntry);

    auto *row = new QHBoxLayout(this);
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_main, 1);
    row->addWidget(m_remove, 0, Qt::AlignVCenter);

    // Set directly, not through refreshPresence: m_present starts as false, so for a missing file
    // that method would see no change and leave the row without icon and tooltip.
    m_present = QFileInfo::exists(m_entry.path);
    showPresence();
}

QString HistoryRow::nameText(const HistoryEntry &entry)
{
    const QString name = fileUrl(entry).fileName();
    // The ending is what follows the last dot, unless the dot starts the name.
    const qsizetype dot = name.lastIndexOf(u'.');
    // "archive.tar.gz" becomes "archive.tar". ".profile" has its dot at 0 and a name without a dot
    // gives -1, so both stay whole.
    return dot > 0 ? name.left(dot) : name;
}

QString HistoryRow::detailText(const HistoryEntry &entry, const QLocale &locale)
{
    const QString folderPath = QFileInfo(entry.path).path();
    QString folder = QFileInfo(folderPath).fileName();
    // A file directly in the root folder has a folder without a name; the path itself, such as
    // "/", is shown instead.
    if (folder.isEmpty())
        folder = folderPath;
    const QString pages = QString::number(entry.pages) +
                          (entry.pages == 1 ? QStringLiteral(" Seite") : QStringLiteral(" Seiten"));
    // Entries read from JSON carry UTC times, so the conversion is needed before date and time are
    // split; near midnight even the date can differ.
    const QDateTime local = entry.savedAt.toLocalTime();
    const QString when = locale.toString(local.date(), numericDateFormat(locale)) +
                         QStringLiteral(", ") +
                         locale.toString(local.time(), shortenedTimeFormat(locale));
    return folder + separator + pages + separator + when;
}

QString HistoryRow::helpText(const HistoryEntry &entry, bool present)
{
    return (present ? QStringLiteral("Im Dateimanager zeigen: ")
                    : QStringLiteral("Datei nicht mehr vorhanden: ")) +
           entry.path;
}

qreal HistoryRow::removeButtonOpacity() const
{
    return m_removeOpacity->opacity();
}

void HistoryRow::revealInFileManager()
{
    // Relies on the last test and does not look at the disk again, so the file may have gone in
    // the meantime. The check is needed besides the disabled button because the method is public.
    if (m_present)
        m_desktop->reveal(fileUrl(m_entry));
}

void HistoryRow::openFile()
{
    if (m_present)
        m_desktop->open(fileUrl(m_entry));
}

void HistoryRow::removeEntry()
{
    // The row does not hide or delete itself here; taking it out of view is left to whoever
    // displays the history.
    if (m_history)
        m_history->remove(m_entry);
}

QMenu *HistoryRow::makeContextMenu(QWidget *parent)
{
    // Tests first, so that the enabled states below match the disk at the moment the menu is made.
    // They are not updated while it is open.
    refreshPresence();
    auto *menu = new QMenu(parent);
    QAction *reveal = menu->addAction(QStringLiteral("Im Dateimanager zeigen"), this,
                                      &HistoryRow::revealInFileManager);
    reveal->setEnabled(m_present);
    QAction *open = menu->addAction(QStringLiteral("Öffnen"), this, &HistoryRow::openFile);
    open->setEnabled(m_present);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Aus der Historie entfernen"), this, &HistoryRow::removeEntry);
    return menu;
}

void HistoryRow::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    refreshPresence();
    // refreshPresence updates the opacity only when the file's presence changed, so the hover
    // change needs its own call. m_hovering must be set before either of them.
    showOpacity();
    QWidget::enterEvent(event);
}

void HistoryRow::leaveEvent(QEvent *event)
{
    m_hovering = false;
    refreshPresence();
    showOpacity();
    QWidget::leaveEvent(event);
}

void HistoryRow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeContextMenu(this);
    // popup returns at once, so the menu cannot be deleted here. Without this attribute each
    // closed menu would stay as a child until the row goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void HistoryRow::paintEvent(QPaintEvent *event)
{
    // Drawing is when the file is looked at; a change is shown on the next turn, not while
    // painting.
    if (!m_recheckQueued && QFileInfo::exists(m_entry.path) != m_present) {
        // Repaints that come before the timer fires queue no second one. With the row as context
        // object, the call is dropped if the row is destroyed first.
        m_recheckQueued = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the refresh, so a repaint that follows can queue a new test.
            m_recheckQueued = false;
            refreshPresence();
        });
    }
    QWidget::paintEvent(event);
}

void HistoryRow::showEvent(QShowEvent *event)
{
    // The file may have come or gone while the row was hidden.
    refreshPresence();
    QWidget::showEvent(event);
}

void HistoryRow::refreshPresence()
{
    const bool present = QFileInfo::exists(m_entry.path);
    if (present == m_present)
        return;
    m_present = present;
    showPresence();
}

void HistoryRow::showPresence()
{
    // The icon grows with the text: a font of 13 pixels gives a side of 16.
    const int side = QFontInfo(font()).pixelSize() + 3;
    const QColor tint =
        m_present ? accentColor(palette()) : foregroundColor(palette(), ForegroundStyle::secondary);
    m_icon->setPixmap(
        symbolIcon(m_present ? QStringLiteral("doc.text.fill") : QStringLiteral("doc.text"), tint)
            .pixmap(side, side));
    // Only the main button is disabled. The remove button is its sibling, not its child, and keeps
    // working for a missing file.
    m_main->setEnabled(m_present);
    m_main->setToolTip(helpText(m_entry, m_present));
    showOpacity();
}

void HistoryRow::showOpacity()
{
    // For a missing file the remove button stays fully visible even without hovering, as removing
    // is the one action left on the row.
    m_removeOpacity->setOpacity(m_hovering || !m_present ? 1.0 : restingOpacity);
}
