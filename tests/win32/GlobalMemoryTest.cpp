/*
 * Exercises the global memory calls on fixed and moveable blocks: allocation, locking, size and
 * release, and the refusal of handles that are not live. A fixed block's handle is its address,
 * while a moveable one must be locked to get a pointer. The live-block count and the injected
 * failure are state shared by the whole process, so tests compare the count with an earlier
 * reading and use up or cancel the failure they set.
 */
#include <tempowin/globalmemory.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(GlobalMemory, FixedZeroFilledBlockIsItsOwnAddress) {
    const SIZE_T before = TempoGlobalBlockCount();
    HGLOBAL h = GlobalAlloc(GMEM_ZEROINIT, 100);
    ASSERT_NE(h, nullptr);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_EQ(static_cast<void*>(bytes), h);
    EXPECT_TRUE(std::all_of(bytes, bytes + 100, [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(GlobalSize(h), 100u);
    // A fixed block has no lock count, so unlocking returns FALSE; the last error of ERROR_SUCCESS
    // tells that apart from a failure.
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(TempoGlobalBlockCount(), before);
}

TEST(GlobalMemory, ZeroByteFixedBlockIsARealHandle) {
    HGLOBAL a = GlobalAlloc(GMEM_ZEROINIT, 0);
    HGLOBAL b = GlobalAlloc(GMEM_ZEROINIT, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(GlobalLock(a), nullptr);
    EXPECT_EQ(GlobalSize(a), 0u);
    EXPECT_EQ(GlobalFree(a), nullptr);
    EXPECT_EQ(GlobalFree(b), nullptr);
}

TEST(GlobalMemory, MoveableBlockCountsItsLocks) {
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, nullptr);
    void* p = GlobalLock(h);
    EXPECT_NE(p, nullptr);
    EXPECT_NE(p, h);
    EXPECT_EQ(GlobalLock(h), p);
    // Two locks were taken: the first unlock leaves one and returns TRUE, the second leaves none
    // and returns FALSE.
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFree(h), nullptr);
    // A moveable block of 0 bytes has a handle but no memory behind it, so there is nothing to
    // lock.
    HGLOBAL discarded = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(discarded, nullptr);
    EXPECT_EQ(GlobalLock(discarded), nullptr);
    EXPECT_EQ(GlobalFree(discarded), nullptr);
}

TEST(GlobalMemory, ForeignAndStaleHandlesAreRefused) {
    int local = 0;
    HGLOBAL bogus = &local;
    SetLastError(0);
    EXPECT_EQ(GlobalLock(bogus), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // GlobalFree returns the handle itself on failure and null on success.
    EXPECT_EQ(GlobalFree(bogus), bogus);
    EXPECT_EQ(GlobalSize(bogus), 0u);
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 8);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h); // freed twice: refused, not a double free
    EXPECT_EQ(GlobalFree(NULL), nullptr);
}

TEST(GlobalMemory, InjectedFailureHitsTheNthAllocationOnce) {
    TempoFailGlobalAlloc(2);
    HGLOBAL first = GlobalAlloc(GMEM_ZEROINIT, 4);
    SetLastError(0);
    HGLOBAL second = GlobalAlloc(GMEM_ZEROINIT, 4);
    // Read before the third allocation, which might change the last error.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    HGLOBAL third = GlobalAlloc(GMEM_ZEROINIT, 4);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    GlobalFree(first);
    GlobalFree(third);
    TempoFailGlobalAlloc(1);
    TempoFailGlobalAlloc(0); // cancelled
    HGLOBAL fourth = GlobalAlloc(GMEM_ZEROINIT, 4);
    EXPECT_NE(fourth, nullptr);
    GlobalFree(fourth);
}

} // namespace
