#pragma once

// Qt's own texts (standard buttons, file dialogs) in German, as the rest of the program.
namespace QtTranslation {

// Installs Qt's German translation into the application; false when it is not installed.
bool install();

} // namespace QtTranslation
