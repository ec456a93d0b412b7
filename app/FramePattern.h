// Frame-numbered file names and frame lists, as render farms and users write them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tempomark {

// "plates/shot.####.exr" (one # a digit, zero-padded) or printf style
// "plates/shot.%04d.exr". A pattern with no frame field names one file.
class FramePattern {
public:
    // Empty result and a message in error for a pattern that cannot be used.
    static std::optional<FramePattern> Parse(const std::string& text, std::string& error);

    std::string Path(int frame) const;
    bool HasFrameField() const { return width >= 0; }
    // The frame number lies in the file's name, not in a folder's: every frame shares a folder.
    bool FieldInFileName() const { return width >= 0 && tail.find('/') == std::string::npos; }
    const std::string& Text() const { return text; }

private:
    std::string text, head, tail;
    int width = -1; // digits of the frame field; -1 when there is none
};

// "1001-1100", "12", "1-99x2", "1-10,20-30"; frames in the order written,
// repeats dropped. Empty result and a message for a list that cannot be read.
std::optional<std::vector<int>> ParseFrameList(const std::string& text, std::string& error);

} // namespace tempomark
