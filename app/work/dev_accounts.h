#pragma once

#include "core/org/demo_org.h"

namespace tommerly::app {

// The app's organisation is the demo one, which the sync service serves as well.
using DevAccounts = core::DemoOrg;

}  // namespace tommerly::app
