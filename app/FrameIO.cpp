/*
 * Reads and writes a job's frames as numbered image files, turning each frame number into a path
 * through the pattern. Shape opens only the header of the frame asked for, while Timecode and Rate
 * share one look at the first file on disk, kept for later calls. Failures come back as false with
 * the path put before the reason.
 */
#include "app/FrameIO.h"

#include "app/FrameTime.h"
#include "app/ImageIO.h"
#include "app/PlateTimecode.h"
#include "app/RenderJob.h"

namespace tempomark {

bool SequenceSource::Read(int frame, Frame& out, std::string& error) {
    const std::string path = pattern.Path(frame);
    if (!ReadFrame(path, out, error, reading)) {
        error = "cannot read \"" + path + "\": " + error;
        return false;
    }
    return true;
}

bool SequenceSource::Shape(int frame, FrameShape& shape, std::string& error) {
    const std::string path = pattern.Path(frame);
    auto in = OIIO::ImageInput::open(path);
    if (!in) {
        error = "cannot read \"" + path + "\": " + OIIO::geterror();
        return false;
    }
    const OIIO::ImageSpec& header = HeaderOf(*in);
    shape.width = header.width;
    shape.height = header.height;
    shape.channels = header.nchannels;
    shape.format = in->format_name();
    shape.compression = header.get_string_attribute("compression");
    // A movie frame is made of one type: mixed or unknown channel types become float.
    shape.type = PixelTypeOf(header.format).value_or(PixelType::Float);
    // The list is empty when all channels share one type. Once the type is Float it stays so, as a
    // further mismatch only sets Float again.
    for (const OIIO::TypeDesc& t : header.channelformats) {
        if (PixelTypeOf(t) != shape.type) {
            shape.type = PixelType::Float;
        }
    }
    return true;
}

std::vector<int> SequenceSource::FramesHeld() {
    // Without a frame field the pattern names one file, which counts as frame 1.
    return pattern.HasFrameField() ? FindFrames(pattern) : std::vector<int>{1};
}

void SequenceSource::ReadFirstHeader() const {
    if (headerRead) {
        return;
    }
    // Set before the attempt, so that an empty folder or an unreadable file is not tried again on
    // every call.
    headerRead = true;
    const std::vector<int> held =
        pattern.HasFrameField() ? FindFrames(pattern) : std::vector<int>{1};
    if (held.empty()) {
        return;
    }
    auto in = OIIO::ImageInput::open(pattern.Path(held.front()));
    if (!in) {
        OIIO::geterror(); // a plate that cannot be read says so when the job reads it
        return;
    }
    const OIIO::ImageSpec header = HeaderOf(*in);
    if (!ImageRate(header, rateNum, rateDen)) {
        // Zero marks a missing rate, which Rate reports as false.
        rateNum = 0;
    }
    timecode = ImageTimecode(header, rateNum > 0 ? NominalRate(rateNum, rateDen) : 0);
}

std::optional<PlateTimecode> SequenceSource::Timecode() const {
    ReadFirstHeader();
    return timecode;
}

bool SequenceSource::Rate(int& num, int& den) const {
    ReadFirstHeader();
    if (rateNum <= 0) {
        return false;
    }
    num = int(rateNum);
    den = int(rateDen);
    return true;
}

bool SequenceSink::Write(int frame, const Frame& f, std::string& error) {
    const std::string path = pattern.Path(frame);
    // A copy for this call, since workers write at once and share writing.
    WriteOptions options = writing;
    options.overwrite = writing.overwrite || replace.count(frame) != 0;
    WriteReport report;
    const bool ok = WriteFrame(path, f, options, error, &report);
    // Told before ok is looked at, so the report goes out for a failed write too.
    if (told) {
        told(frame, path, report);
    }
    if (!ok) {
        error = "cannot write \"" + path + "\": " + error;
        return false;
    }
    return true;
}

} // namespace tempomark
