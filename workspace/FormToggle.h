#pragma once

#include <QAbstractButton>

// A switch with its title at the leading edge and, below the title, an optional explanation
// in smaller secondary text that wraps. The whole row toggles; on draws in the accent colour.
class FormToggle : public QAbstractButton {
    Q_OBJECT

public:
    explicit FormToggle(const QString &title, const QString &subtitle = {},
                        QWidget *parent = nullptr);

    QString subtitle() const { return m_subtitle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return !m_subtitle.isEmpty(); }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRect textRect(int width) const;
    QSize switchSize() const;

    QString m_subtitle;
};
