#pragma once

#include <QWidget>

// A toolbar spacer that takes all free width, pushing the items after it to the trailing edge.
class FlexibleToolbarSpace : public QWidget {
    Q_OBJECT

public:
    explicit FlexibleToolbarSpace(QWidget *parent = nullptr) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
};
