/*
 * Applies a start-at-login choice to the login item and reports a failure through the model.
 */
#include "LoginSwitch.h"

#include "MenuBarStatus.h"
#include "engine/ScanModel.h"
#include "platform/LoginItem.h"

namespace LoginSwitch {

bool setStartAtLogin(bool on, const LoginItem &item, ScanModel &model)
{
    if (item.isEnabled() == on)
        return on;
    const auto error = on ? item.enable() : item.disable();
    // No error means success, so the item is not asked again.
    if (!error)
        return on;
    model.setErrorMessage(MenuBarStatus::loginItemFailure(*error));
    return item.isEnabled();
}

} // namespace LoginSwitch
