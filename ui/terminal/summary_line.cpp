#include "ui/terminal/summary_line.h"

#include <cctype>

namespace {

// "0x" 8 hex digits "-0x" 8 hex digits.
constexpr std::size_t codesLength = 21;

bool isCodes(const std::string& text) {
    if (text.size() != codesLength || text.compare(0, 2, "0x") != 0 || text.compare(10, 3, "-0x") != 0) return false;
    for (std::size_t i : {2, 13}) {
        for (std::size_t k = i; k < i + 8; ++k) {
            if (!std::isxdigit(static_cast<unsigned char>(text[k]))) return false;
        }
    }
    return true;
}

// Versions and unit names have no blanks; should one ever, the field stays one word.
std::string field(const std::string& value) {
    std::string word = value.empty() ? "-" : value;
    for (char& c : word) {
        if (std::isspace(static_cast<unsigned char>(c))) c = '_';
    }
    return word;
}

}  // namespace

std::string errorCodesOf(const std::string& boxText) {
    std::string text = boxText;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.size() < codesLength) return {};
    const std::string tail = text.substr(text.size() - codesLength);
    return isCodes(tail) ? tail : std::string();
}

std::string summaryLine(const UpdateRecord& record) {
    char when[40] = "";
    std::tm local{};
    if (localtime_r(&record.finished, &local) != nullptr)
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string line = std::string(when) + " unit=" + field(record.unit) +
                       " unit-version=" + field(record.unitVersion) + " esc-before=" + field(record.escBefore) +
                       " esc-after=" + (record.escAfter.empty() ? std::string("unknown") : field(record.escAfter)) +
                       " result=" + (record.succeeded ? "ok" : "failed");
    if (!record.succeeded && !record.errorCodes.empty()) line += " error=" + record.errorCodes;
    return line;
}
