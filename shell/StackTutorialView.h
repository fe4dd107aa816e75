#pragma once

#include "shell/SheetDialog.h"

class QCheckBox;
class UserDefaults;

// The sheet that teaches scanning a whole stack first and splitting it afterwards. It reads
// and writes only "tutorial.stack.hidden"; "Verstanden" (or Return) closes it.
class StackTutorialView : public SheetDialog {
    Q_OBJECT
public:
    // defaults must outlive the view.
    explicit StackTutorialView(UserDefaults *defaults, QWidget *parent = nullptr);

    static constexpr auto hiddenKey = "tutorial.stack.hidden";
    static constexpr int sheetWidth = 680;

    bool hidden() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    UserDefaults *m_defaults;
    QCheckBox *m_hidden;
};
