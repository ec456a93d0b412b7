// The host's class descriptor base: the host calls its operations by their
// position in the virtual table.
#include "host/ClassDesc.h"

#include "support/VtableSlot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

using testsupport::VtableSlot;

// No destructor may take a slot ahead of the operations.
static_assert(!std::has_virtual_destructor_v<ClassDesc>);

TEST(ClassDesc, VirtualOperationsKeepTheHostsOrder) {
    using CD = ClassDesc;
    const ptrdiff_t slots[] = {
        VtableSlot(&CD::IsPublic),
        VtableSlot(&CD::Create),
        VtableSlot(&CD::BeginInteractiveCreate),
        VtableSlot(&CD::EndInteractiveCreate),
        VtableSlot(&CD::ClassName),
        VtableSlot(&CD::SuperClassID),
        VtableSlot(&CD::ClassID),
        VtableSlot(&CD::Category),
        VtableSlot(&CD::CanCreate),
        VtableSlot(&CD::HasClassSettings),
        VtableSlot(&CD::BeginEditClassSettings),
        VtableSlot(&CD::EndEditClassSettings),
        VtableSlot(&CD::CommandTableCount),
        VtableSlot(&CD::CommandTable),
        VtableSlot(&CD::Extension),
    };
    for (size_t i = 0; i < std::size(slots); ++i) {
        EXPECT_EQ(slots[i], ptrdiff_t(i)) << "operation " << i;
    }
}

// A class that says nothing beyond what it must gets the host's answers.
class BareClassDesc final : public ClassDesc {
public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return nullptr; }
    const char* ClassName() override { return "Bare"; }
    DWORD SuperClassID() override { return kImageFilterKind; }
    ClassId ClassID() override { return {1, 2}; }
    const char* Category() override { return ""; }
};

TEST(ClassDesc, OptionalOperationsHaveNeutralAnswers) {
    BareClassDesc bare;
    ClassDesc& desc = bare;
    EXPECT_EQ(desc.BeginInteractiveCreate(0), 0);
    EXPECT_EQ(desc.EndInteractiveCreate(0), 0);
    EXPECT_EQ(desc.CanCreate(0), 1);
    EXPECT_EQ(desc.HasClassSettings(), 0);
    desc.BeginEditClassSettings(0);
    desc.EndEditClassSettings(0);
    EXPECT_EQ(desc.CommandTableCount(), 0);
    EXPECT_EQ(desc.CommandTable(0), nullptr);
    EXPECT_EQ(desc.Extension(0), nullptr);
    EXPECT_NE(ClassId(1, 2), ClassId(2, 1));
}

} // namespace
