#pragma once

#include "windows/forms.h"

namespace app {
// Creates the windows after the journal and the login window, in their fixed order.
void createWindows();
void destroyWindows();
}  // namespace app
