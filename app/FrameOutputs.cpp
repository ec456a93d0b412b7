/*
 * Sorts output files into missing, incomplete and complete by a chain of checks, cheapest first:
 * existence, file type, length, then opening the header. CountOutputs runs it on each frame and
 * keeps the frames in the order given.
 */
#include "app/FrameOutputs.h"

#include "app/ImageIO.h"

#include <OpenImageIO/imageio.h>

#include <filesystem>

namespace tempomark {

namespace fs = std::filesystem;

OutputCheck CheckOutput(const std::string& path) {
    std::error_code ec;
    // Does not follow a link, so a link to nowhere counts as existing and is then reported as not
    // a regular file.
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec || !fs::exists(st)) {
        return {OutputState::Missing, ""};
    }
    if (!fs::is_regular_file(fs::status(path, ec))) {
        return {OutputState::Incomplete, "not a regular file"};
    }
    if (fs::file_size(path, ec) == 0 || ec) {
        return {OutputState::Incomplete, "zero-length"};
    }
    auto in = OIIO::ImageInput::open(path);
    if (!in) {
        std::string why = OIIO::geterror();
        // Keeps just the first line of the library's message, so that the reason fits on one line.
        if (const size_t nl = why.find('\n'); nl != std::string::npos) {
            why.resize(nl);
        }
        return {OutputState::Incomplete, why.empty() ? "unreadable" : "unreadable: " + why};
    }
    const OIIO::ImageSpec& header = HeaderOf(*in);
    if (header.width < 1 || header.height < 1 || header.nchannels < 1) {
        return {OutputState::Incomplete, "its header holds no image"};
    }
    return {OutputState::Complete, ""};
}

OutputCount CountOutputs(const FramePattern& pattern, const std::vector<int>& frames) {
    OutputCount count;
    for (int f : frames) {
        OutputCheck c = CheckOutput(pattern.Path(f));
        switch (c.state) {
        case OutputState::Complete:
            count.complete.push_back(f);
            break;
        case OutputState::Missing:
            count.missing.push_back(f);
            break;
        case OutputState::Incomplete:
            // c is not const, so its text can be moved out.
            count.incomplete.emplace_back(f, std::move(c.why));
            break;
        }
    }
    return count;
}

} // namespace tempomark
