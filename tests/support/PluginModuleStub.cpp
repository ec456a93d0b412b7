/*
 * Keeps one settable handle for ModuleInstance to return, null until it is set.
 */
#include "support/PluginModuleStub.h"

#include "plugin/PluginModule.h"

namespace {
HINSTANCE testInstance = nullptr;
}

HINSTANCE ModuleInstance() {
    return testInstance;
}

void SetTestModuleInstance(HINSTANCE instance) {
    testInstance = instance;
}
