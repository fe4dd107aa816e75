/*
 * Builds a row as a column: one horizontal line and, unless the row is the last, an inset divider
 * below it. The line is filled left to right, and the constructor leaves the trailing widget to
 * the setter that also replaces it later, so both go through the same path. The symbol is a tinted
 * pixmap rather than text, so it is drawn again whenever the palette changes.
 */
#include "shell/Row.h"

#include "platform/SymbolIcons.h"
#include "shell/ShellStyle.h"
#include "workspace/Divider.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

Row::Row(const std::optional<QString> &symbol, const QString &title, const QString &subtitle,
         bool last, QWidget *trailing, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_last(last)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_line = new QHBoxLayout;
    m_line->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding,
                               verticalPadding);
    m_line->setSpacing(spacing);
    if (symbol) {
        m_symbolLabel = new QLabel(this);
        m_symbolLabel->setObjectName("symbol");
        m_symbolLabel->setFixedWidth(symbolColumn);
        m_symbolLabel->setAlignment(Qt::AlignCenter);
        paintSymbol();
        m_line->addWidget(m_symbolLabel);
    }

    auto *texts = new QVBoxLayout;
    texts->setSpacing(textSpacing);
    m_title = ShellStyle::plainLabel(title, ShellStyle::systemFont(13, QFont::DemiBold), this);
    m_title->setObjectName("title");
    texts->addWidget(m_title);
    m_subtitle = ShellStyle::plainLabel({}, ShellStyle::caption(), this);
    m_subtitle->setObjectName("subtitle");
    m_subtitle->setWordWrap(true);
    ShellStyle::setSecondary(m_subtitle);
    setSubtitle(subtitle);
    texts->addWidget(m_subtitle);
    m_line->addLayout(texts, 1);
    m_line->addSpacing(minimumGap);
    column->addLayout(m_line);
    setTrailing(trailing);

    if (!last) {
        auto *inset = new QHBoxLayout;
        inset->setContentsMargins(horizontalPadding, 0, 0, 0);
        m_divider = new Divider(Qt::Horizontal, this);
        m_divider->setObjectName("divider");
        inset->addWidget(m_divider);
        column->addLayout(inset);
    }
}

void Row::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString Row::title() const
{
    return m_title->text();
}

void Row::setSubtitle(const QString &subtitle)
{
    // The text is kept as given because the label's copy gains a zero-width space after every
    // slash: "a/b" is shown as "a/", the invisible break, then "b". Reading the label back would
    // return those extra characters.
    m_subtitleText = subtitle;
    QString shown = subtitle;
    shown.replace(u'/', QStringLiteral("/\u200B"));
    m_subtitle->setText(shown);
}

void Row::setTrailing(QWidget *trailing)
{
    if (m_trailing) {
        m_line->removeWidget(m_trailing);
        m_trailing->hide();
        // Deferred deletion lets a replacement be triggered from one of the old widget's own
        // signals without destroying it while its handler still runs.
        m_trailing->deleteLater();
    }
    m_trailing = trailing;
    if (trailing) {
        trailing->setParent(this);
        m_line->addWidget(trailing, 0, Qt::AlignVCenter);
        trailing->show();
    }
}

void Row::changeEvent(QEvent *event)
{
    // The colour is baked into the pixmap, so a palette change does not reach it by itself. The
    // label check also protects paintSymbol, which dereferences the optional symbol.
    if (event->type() == QEvent::PaletteChange && m_symbolLabel)
        paintSymbol();
    QWidget::changeEvent(event);
}

void Row::paintSymbol()
{
    const int side = QFontMetrics(ShellStyle::title3()).height();
    m_symbolLabel->setPixmap(symbolIcon(*m_symbol, ShellStyle::secondary(palette()))
                                 .pixmap(QSize(side, side), devicePixelRatioF()));
}
