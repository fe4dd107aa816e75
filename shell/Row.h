#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLabel;

// One line of a setup step's Box: an optional symbol, a title over a secondary subtitle, and
// trailing content at the right end; every row but the last has a divider below it that
// starts under the text.
class Row : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of trailing, which may be null.
    Row(const std::optional<QString> &symbol, const QString &title, const QString &subtitle,
        bool last, QWidget *trailing, QWidget *parent = nullptr);

    std::optional<QString> symbol() const { return m_symbol; }
    bool isLast() const { return m_last; }
    QString title() const;
    // As handed in; the label shows it with break chances after each "/", so that a long
    // path wraps rather than widening the row.
    QString subtitle() const { return m_subtitleText; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QLabel *symbolLabel() const { return m_symbolLabel; }
    QWidget *trailing() const { return m_trailing; }
    QWidget *divider() const { return m_divider; }

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    // Replaces the trailing content; the old one is hidden and deleted soon after.
    void setTrailing(QWidget *trailing);

    static constexpr int spacing = 12;
    static constexpr int horizontalPadding = 14;
    static constexpr int verticalPadding = 10;
    static constexpr int symbolColumn = 24;
    static constexpr int textSpacing = 2;
    static constexpr int minimumGap = 12;

protected:
    void changeEvent(QEvent *event) override;

private:
    void paintSymbol();

    std::optional<QString> m_symbol;
    bool m_last;
    QHBoxLayout *m_line;
    QLabel *m_symbolLabel = nullptr;
    QLabel *m_title;
    QLabel *m_subtitle;
    QString m_subtitleText;
    QWidget *m_trailing = nullptr;
    QWidget *m_divider = nullptr;
};
