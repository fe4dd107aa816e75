#pragma once

#include <QImage>
#include <QWidget>

// The application's icon in a square of the given side.
class TarnAppIcon : public QWidget {
    Q_OBJECT
public:
    explicit TarnAppIcon(qreal size = 96, QWidget *parent = nullptr);

    // The icon, loaded once per process by load() from the bundle's resources/AppIcon.svg.
    static const QImage &image();
    // The image in file; when it is missing or no readable image, the application's own icon.
    static QImage load(const QString &file);
    static QString resourcePath();

    qreal iconSize() const { return m_size; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
};
