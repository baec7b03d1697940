// What the history file does the same on every platform.
#include "update/history/history_file.h"

#include <fstream>
#include <iterator>

#include "update/history/history_line.h"

// Counts only '\n' characters, so a fragment after the last break rides along with the last kept
// line. Example: "a\nb\nc\n" with keep 2 counts 3 lines, skips 1, and start becomes 2, giving
// "b\nc\n".
std::size_t newestLinesStart(const std::string& text, std::size_t keep) {
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    if (lines <= keep) return std::string::npos;
    std::size_t start = 0;
    // Each find succeeds, because fewer breaks are skipped than were counted.
    for (std::size_t skip = lines - keep; skip > 0; --skip) start = text.find('\n', start) + 1;
    return start;
}

std::optional<std::string> rotatedHistoryText(const std::string& text, std::size_t keep) {
    const std::size_t start = newestLinesStart(text, keep);
    if (start == std::string::npos) return std::nullopt;
    return text.substr(start);
}

std::filesystem::path rotationFilePath(const std::filesystem::path& file, unsigned long processId) {
    std::filesystem::path fresh = file;
    fresh += ".new-" + std::to_string(processId);
    return fresh;
}

std::vector<std::string> readHistoryLines(const std::filesystem::path& file, std::size_t count) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!historyFields(line).empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    // What follows the last line break was cut short and is not a line.
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}
