// Reading the user's answer to a question, one line, while staying open to a signal.
#pragma once

#include <string>

enum class AnswerRead { line, endOfInput, interrupted };

// Reads up to the end of a line (the line break is not kept) from `input`, byte by byte so
// that nothing meant for a later question is taken. Returns interrupted as soon as a signal is
// noted, before or while waiting.
AnswerRead readAnswerLine(int input, std::string& line);
