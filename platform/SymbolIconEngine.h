#pragma once

#include <QColor>
#include <QIconEngine>
#include <QString>

// Draws a monochrome symbol from an SVG: black parts take the colour, white parts are cut out.
// Without a fixed colour it follows the application palette when painted (text colour, the
// highlighted-text colour when selected, the disabled text colour when disabled).
class SymbolIconEngine : public QIconEngine {
public:
    explicit SymbolIconEngine(QString svgPath, QColor tint = {});

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override;

    // The colour a symbol is drawn in for this mode.
    QColor colorFor(QIcon::Mode mode) const;

private:
    QImage render(const QSize &pixelSize, const QColor &color) const;

    QString m_svgPath;
    QColor m_tint;
};
