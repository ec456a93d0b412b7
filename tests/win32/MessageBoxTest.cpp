// Message boxes: the log that always runs, and the observers beside it.
#include <gtest/gtest.h>

#include <windows.h>

#include <tempowin/messagebox.h>

#include <string>
#include <vector>

namespace {

// Checks that MessageBoxA writes a line to stderr and keeps a log entry, with or without
// observers. Listen is the callback the tests register, and its context pointer is a Heard, which
// collects the texts, supplies the answer and can name an observer to remove. The log and the
// observer list outlive a single test, so the fixture clears the log on both sides and takes its
// two observers off at the end. Box swallows the stderr line for tests that look at the result or
// at what was heard.
struct Heard {
    std::vector<std::string> texts;
    int answer = 0;
    void* removes = nullptr; // the observer (this one, or another) it takes away when called
};

int Listen(void* context, HWND, LPCSTR text, LPCSTR, UINT) {
    auto* heard = static_cast<Heard*>(context);
    heard->texts.push_back(text);
    // The removal runs while MessageBoxA is still going through its observers, so the list changes
    // in the middle of that walk.
    if (heard->removes != nullptr) {
        TempoRemoveMessageBoxObserver(Listen, heard->removes);
    }
    // Zero counts as no answer: the box then takes the next observer's answer, or IDOK if none
    // gives one.
    return heard->answer;
}

int Box(const char* text, const char* caption = "Caption") {
    testing::internal::CaptureStderr();
    const int result = MessageBoxA(nullptr, text, caption, MB_OK);
    testing::internal::GetCapturedStderr();
    return result;
}

class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override { TempoClearMessageBoxes(); }
    void TearDown() override {
        // The observer list holds raw pointers to these members, so they must leave it before the
        // fixture is destroyed. Some tests never add them, so removing an absent observer has to
        // be harmless.
        for (Heard* h : {&first, &second}) {
            TempoRemoveMessageBoxObserver(Listen, h);
        }
        TempoClearMessageBoxes();
    }
    Heard first, second;
};

TEST_F(MessageBoxTest, TheLogKeepsWhatEachBoxSaid) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Unable to allocate memory.", "Memory Error", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_ICONERROR), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Memory Error: Unable to allocate memory.\nError: \n");
    ASSERT_EQ(TempoMessageBoxCount(), 2);
    // Eight bytes hold seven characters and the terminator, which is why "Memory Error" comes back
    // as "Memory ".
    char text[64], caption[8];
    UINT type = 99;
    EXPECT_TRUE(TempoGetMessageBox(0, text, sizeof text, caption, sizeof caption, &type));
    EXPECT_STREQ(text, "Unable to allocate memory.");
    EXPECT_STREQ(caption, "Memory "); // cut to the buffer
    EXPECT_EQ(type, static_cast<UINT>(MB_OK));
    EXPECT_TRUE(TempoGetMessageBox(1, text, sizeof text, caption, sizeof caption, nullptr));
    EXPECT_STREQ(caption, "Error"); // a null caption, as on Windows
    EXPECT_FALSE(TempoGetMessageBox(2, text, sizeof text, nullptr, 0, nullptr));
    TempoClearMessageBoxes();
    EXPECT_EQ(TempoMessageBoxCount(), 0);
}

TEST_F(MessageBoxTest, ObserversHearEveryBoxAndTheLogStillRuns) {
    TempoAddMessageBoxObserver(Listen, &first);
    TempoAddMessageBoxObserver(Listen, &second);
    // The same callback and context pair again; if it were stored twice, first.texts would hold
    // "one" two times.
    TempoAddMessageBoxObserver(Listen, &first); // once is enough
    Box("one");
    TempoRemoveMessageBoxObserver(Listen, &second);
    Box("two");
    EXPECT_EQ(first.texts, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(second.texts, (std::vector<std::string>{"one"}));
    EXPECT_EQ(TempoMessageBoxCount(), 2);
}

TEST_F(MessageBoxTest, TheFirstObserverThatAnswersGivesTheButton) {
    TempoAddMessageBoxObserver(Listen, &first);
    TempoAddMessageBoxObserver(Listen, &second);
    EXPECT_EQ(Box("none answers"), IDOK);
    second.answer = IDRETRY;
    EXPECT_EQ(Box("the second answers"), IDRETRY);
    first.answer = IDCANCEL;
    EXPECT_EQ(Box("both answer"), IDCANCEL);
    EXPECT_EQ(second.texts.size(), 3u); // heard even when the first had answered
}

TEST_F(MessageBoxTest, AnObserverMayRemoveItselfOrAnotherWhileCalled) {
    first.removes = &first;
    TempoAddMessageBoxObserver(Listen, &first);
    TempoAddMessageBoxObserver(Listen, &second);
    Box("one");
    Box("two");
    EXPECT_EQ(first.texts, (std::vector<std::string>{"one"}));
    EXPECT_EQ(second.texts, (std::vector<std::string>{"one", "two"}));

    // TearDown does not know this local observer. It leaves the list during Box("three"), before
    // it goes out of scope.
    Heard third;
    second.removes = &third;
    TempoAddMessageBoxObserver(Listen, &third);
    Box("three"); // the second takes the third away before its turn
    EXPECT_TRUE(third.texts.empty());
    EXPECT_EQ(TempoMessageBoxCount(), 3);
}

} // namespace
