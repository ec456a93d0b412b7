#include "host/ClassDesc.h"

// The host's answers for a class that says nothing about these.
int ClassDesc::BeginInteractiveCreate(DWORD) {
    return 0;
}
int ClassDesc::EndInteractiveCreate(DWORD) {
    return 0;
}
int ClassDesc::CanCreate(DWORD) {
    return 1;
}
int ClassDesc::HasClassSettings() {
    return 0;
}
void ClassDesc::BeginEditClassSettings(DWORD) {}
void ClassDesc::EndEditClassSettings(DWORD) {}
int ClassDesc::CommandTableCount() {
    return 0;
}
void* ClassDesc::CommandTable(int) {
    return NULL;
}
void* ClassDesc::Extension(DWORD) {
    return NULL;
}
