// The words of setup scripts.
#include "app/SetupScript.h"

#include "ui/resource.h"

#include <gtest/gtest.h>

using namespace tempomark;
using Kind = SetupStep::Kind;

namespace {

// On a refusal this records the message and returns an empty list, so the caller's check of the
// size stops the test before a step is indexed.
std::vector<SetupStep> Parse(const std::vector<std::string>& lines) {
    std::string error;
    auto steps = ParseSetupSteps(lines, "script", error);
    EXPECT_TRUE(steps) << error;
    return steps ? *steps : std::vector<SetupStep>{};
}

TEST(SetupScript, EachStepNamesItsControlAndWhatItDoes) {
    const auto s =
        Parse({"# a comment", "", "set prefix \"Take \\\"5\\\" \"", "drag size -3 cancel",
               "color back #102030", "color text 1,2,3", "tick box off", "tick value", "frame -4",
               "font \"Liberation Mono\" height=-20 weight=semibold italic "
               "underline=off charset=238",
               "ok"});
    // Eleven lines give nine steps, because the comment and the blank line produce none.
    ASSERT_EQ(s.size(), 9u);
    EXPECT_EQ(s[0].kind, Kind::Set);
    EXPECT_EQ(s[0].control, IDC_PREFIX_EDIT);
    EXPECT_EQ(s[0].text, "Take \"5\" ");
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[1].control, IDC_SIZE_SPIN);
    EXPECT_EQ(s[1].number, -3);
    EXPECT_FALSE(s[1].accept);
    EXPECT_EQ(s[2].control, IDC_BACK_SWATCH);
    // Red goes in the lowest byte: #102030 becomes 0x00302010, and 1,2,3 becomes 0x00030201.
    EXPECT_EQ(s[2].color, 0x00302010u);
    EXPECT_EQ(s[3].color, 0x00030201u);
    EXPECT_EQ(s[4].control, IDC_USE_BACKGROUND);
    EXPECT_EQ(s[4].tick, 0);
    EXPECT_EQ(s[5].control, IDC_SHOW_VALUE);
    // A tick without on or off gives -1, which keeps it apart from 0 for off.
    EXPECT_EQ(s[5].tick, -1);
    EXPECT_EQ(s[6].number, -4);
    EXPECT_EQ(s[7].text, "Liberation Mono");
    EXPECT_EQ(s[7].height, -20);
    EXPECT_EQ(s[7].weight, 600);
    EXPECT_EQ(s[7].italic, true);
    EXPECT_EQ(s[7].underline, false);
    // The font line does not mention strikeout, so it must not come out set, while underline above
    // was turned off outright.
    EXPECT_FALSE(s[7].strikeOut);
    EXPECT_EQ(s[7].charSet, 238);
    EXPECT_EQ(s[8].kind, Kind::Ok);
}

TEST(SetupScript, MistakesSayWhereAndWhat) {
    // The number after the script name is the line at fault. With "ok" first, it is the step after
    // it that is refused, hence script:2.
    const struct {
        std::vector<std::string> lines;
        const char* message;
    } cases[] = {
        {{"jump 3"}, "script:1: \"jump\" is no step"},
        {{"ok", "set hours 1"}, "script:2: nothing may follow ok or cancel"},
        {{"set hour 1"}, "script:1: field \"hour\" is none of fps, frames, hours,"},
        {{"set hours"}, "script:1: set takes a field and a text"},
        {{"drag x 40000"}, "script:1: drag takes 1 to 30000 steps up"},
        {{"drag x 0"}, "script:1: drag takes 1 to 30000 steps up"},
        {{"drag x 1 later"}, "script:1: drag ends with cancel or nothing"},
        {{"color text red"}, "script:1: \"red\" is not a colour"},
        {{"font"}, "script:1: font takes a face"},
        {{"font \"A face far longer than thirty-one\""}, "script:1: font takes a face"},
        {{"font Arial wide"}, "script:1: font: \"wide\" is not"},
        {{"tick box maybe"}, "script:1: tick takes on or off"},
        {{"frame soon"}, "script:1: frame takes a frame number"},
        {{"set prefix \"open"}, "script:1: a quote is not closed"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseSetupSteps(c.lines, "script", error)) << c.message;
        // Only the start of the error is compared, so a case may stop partway through a long
        // message, as the list of fields does.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

} // namespace
