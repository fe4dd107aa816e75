#pragma once

#include "kit/TarnApp.h"

#include <QFontMetricsF>
#include <QRectF>
#include <QWidget>

// The application's name with the gold crown over the family word "Tarn". Keeps its size: it
// never wraps or truncates.
class TarnWordmark : public QWidget {
    Q_OBJECT
public:
    // Where the pieces go, in the widget's coordinates.
    struct Geometry {
        QSizeF size;   // the whole widget
        QRectF prefix; // the application's name part
        QRectF family; // "Tarn"
        QRectF crown;
        qreal topPadding = 0; // above the text line
        qreal overhang = 0;   // the part of the crown above the padding, kept inside the widget
    };

    explicit TarnWordmark(TarnApp app, qreal size = 18, QWidget *parent = nullptr);

    static QString familyWord() { return QStringLiteral("Tarn"); }
    // The font of the name at size points.
    static QFont font(qreal size);
    static Geometry geometry(const QString &prefix, const QFontMetricsF &metrics, qreal size);
    static Geometry geometry(TarnApp app, qreal size);

    TarnApp app() const { return m_app; }
    qreal pointSize() const { return m_size; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TarnApp m_app;
    qreal m_size;
};
