#pragma once

class LoginItem;
class ScanModel;

namespace LoginSwitch {

// Switches the login item to `on` unless it already is so. Returns the checkbox's value
// afterwards: `on` on success; after a failure the model's error message is set and the value
// is read back from the item.
bool setStartAtLogin(bool on, const LoginItem &item, ScanModel &model);

} // namespace LoginSwitch
