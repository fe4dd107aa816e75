#pragma once

#include <QRectF>
#include <QWidget>

// A small outlined pill showing "v" and a version. Keeps its size.
class VersionTag : public QWidget {
    Q_OBJECT
public:
    struct Geometry {
        QSizeF size;  // the pill
        QRectF text;  // the text inside it
        qreal radius; // of the outline's corners
    };

    explicit VersionTag(const QString &version, QWidget *parent = nullptr);

    // "v" directly followed by version.
    static QString text(const QString &version);
    static QFont font();
    static Geometry geometry(const QString &version);

    const QString &version() const { return m_version; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_version;
};

// The version pill for version.
VersionTag *versionTag(const QString &version, QWidget *parent = nullptr);
