#pragma once

#include <QString>
#include <functional>

// The question the scan model asks before an update restarts the program. The application
// shows it as a modal alert.
struct UpdateQuestion {
    QString message;
    QString informativeText;
    // The first button, the default: stops the update.
    QString defaultButton;
    // The second button: the update goes on.
    QString confirmButton;

    // Shows the question; true only when confirmButton ended it.
    using Ask = std::function<bool(const UpdateQuestion &)>;
};
