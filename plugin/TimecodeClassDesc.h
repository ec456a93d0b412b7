// The descriptor through which the host finds and makes TimecodeFilters.
#pragma once

#include "filter/TimecodeIdentity.h"
#include "host/ClassDesc.h"

// Describes the filter class to the host, mostly with constants; Create and ClassName are defined
// outside the class. It holds no data of its own, so one shared instance can serve every caller.
// Create returns an ImageFilter pointer as void*, which has to agree with the kind SuperClassID
// reports.
class TimecodeClassDesc final : public ClassDesc {
public:
    int IsPublic() override { return 1; }
    void* Create(BOOL loading) override;
    int BeginInteractiveCreate(DWORD) override { return 0; }
    int EndInteractiveCreate(DWORD) override { return 0; }
    const char* ClassName() override;
    DWORD SuperClassID() override { return kImageFilterKind; }
    ClassId ClassID() override { return kTimecodeClassId; }
    const char* Category() override { return "Image Filter"; }
    int CanCreate(DWORD) override { return 1; }
    int HasClassSettings() override { return 0; }
    void BeginEditClassSettings(DWORD) override {}
    void EndEditClassSettings(DWORD) override {}
    int CommandTableCount() override { return 0; }
    void* CommandTable(int) override { return NULL; }
    void* Extension(DWORD) override { return NULL; }
};

// The one static descriptor, the same on every call.
ClassDesc* GetTimecodeClassDesc();
