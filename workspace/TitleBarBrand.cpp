/*
 * Lays out and paints a brand made of an icon and a child text widget. sizeHint() reserves the
 * room, resizeEvent() places the child in it, and paintEvent() draws the icon alone, as the child
 * paints itself.
 */
#include "workspace/TitleBarBrand.h"

#include "kit/TarnApp.h"
#include "kit/views/TarnWordmark.h"
#include "platform/SymbolIcons.h"
#include "workspace/ViewHelpers.h"

#include <QPainter>

TitleBarBrand::TitleBarBrand(QWidget *parent)
    : QWidget(parent), m_wordmark(new TarnWordmark(TarnApp::leaf, 16, this))
{
    setObjectName(QStringLiteral("titleBarBrand"));
    setToolTip(helpText());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString TitleBarBrand::helpText()
{
    return QStringLiteral("LeafTarn v") + appVersion() +
           QStringLiteral(" by Velmorant GmbH – TARN: Tidy and ready now");
}

// The lift counts twice because the mark is centred first: a mark 20 high gives max(18, 20 + 4) =
// 24, and resizeEvent() then puts it at y = 2 - 2 = 0, just inside the top edge.
QSize TitleBarBrand::sizeHint() const
{
    const QSize mark = m_wordmark->sizeHint();
    // Room for the lift, since a widget clips what it draws.
    return {symbolSide + spacing + mark.width(),
            qMax(symbolSide, mark.height() + 2 * wordmarkLift)};
}

QRect TitleBarBrand::symbolRect() const
{
    return {0, (height() - symbolSide) / 2, symbolSide, symbolSide};
}

void TitleBarBrand::resizeEvent(QResizeEvent *)
{
    // Centred beside the symbol, then lifted; the lift does not change the brand's size.
    const QSize mark = m_wordmark->sizeHint();
    m_wordmark->setGeometry(symbolSide + spacing, (height() - mark.height()) / 2 - wordmarkLift,
                            mark.width(), mark.height());
}

void TitleBarBrand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is resolved against the palette at each paint, so nothing stored goes stale when
    // the palette changes.
    symbolIcon(QStringLiteral("scanner.fill"), TarnApp(TarnApp::leaf).color().resolved(palette()))
        .paint(&painter, symbolRect());
}
