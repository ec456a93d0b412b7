// A module that holds nothing but the plug-in's resources.
int TestResourceModuleMarker() {
    return 1;
}
