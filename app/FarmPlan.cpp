/*
 * Splits a frame list into chunks and builds the command words and shell text for them. PlanChunks
 * leaves each chunk's command empty; ChunkCommand makes one from a frame list, which FrameListText
 * writes in compact form without changing the order. The functions depend on their arguments alone
 * and touch no files.
 */
#include "app/FarmPlan.h"

#include <algorithm>

namespace tempomark {

std::vector<FarmChunk> PlanChunks(const std::vector<int>& frames, int chunkSize) {
    std::vector<FarmChunk> chunks;
    // A size below 1 counts as 1, since a step of 0 would never end the loop. Ten frames in chunks
    // of 4 give 4, 4 and 2 frames.
    const size_t size = size_t(std::max(1, chunkSize));
    for (size_t i = 0; i < frames.size(); i += size) {
        FarmChunk c;
        c.number = int(chunks.size()) + 1;
        c.frames.assign(frames.begin() + long(i),
                        frames.begin() + long(std::min(frames.size(), i + size)));
        chunks.push_back(std::move(c));
    }
    return chunks;
}

std::string FrameListText(const std::vector<int>& frames) {
    std::string text;
    for (size_t i = 0; i < frames.size();) {
        // The longest run from i with one positive step.
        size_t end = i + 1;
        // Step 0 means no run starts here: the frame is the last, or the next one is equal or
        // lower. The difference is taken in long long because two ints far apart would overflow.
        long long step = 0;
        if (end < frames.size() && frames[end] > frames[i]) {
            step = (long long)frames[end] - frames[i];
            while (end < frames.size() && (long long)frames[end] - frames[end - 1] == step) {
                ++end;
            }
        }
        if (!text.empty()) {
            text += ',';
        }
        const size_t run = end - i;
        if (step == 1 && run >= 2) {
            text += std::to_string(frames[i]) + "-" + std::to_string(frames[end - 1]);
        } else if (step > 1 && run >= 3) {
            text += std::to_string(frames[i]) + "-" + std::to_string(frames[end - 1]) + "x" +
                    std::to_string(step);
        } else {
            text += std::to_string(frames[i]);
            // Two frames with a gap are no shorter as a range, so only the first is written and
            // the second may open the next run: 5, 7, 10, 11, 12 becomes "5,7,10-12".
            end = i + 1;
        }
        i = end;
    }
    return text;
}

std::vector<std::string> ChunkCommand(const ChunkProgram& p, const std::vector<int>& frames) {
    // Options take their values after "=", so a list starting with "-" stays a value.
    return {p.program,
            "--plugin=" + p.plugin,
            "render",
            p.scene,
            "--frames=" + FrameListText(frames),
            "--skip-existing"};
}

std::string ShellQuote(const std::string& word) {
    // An empty word has to be quoted, or the shell would drop the argument.
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
    });
    if (plain) {
        return word;
    }
    std::string quoted = "'";
    for (char c : word) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string ShellWords(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) {
        line += (line.empty() ? "" : " ") + ShellQuote(w);
    }
    return line;
}

} // namespace tempomark
