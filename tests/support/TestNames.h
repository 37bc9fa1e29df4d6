#pragma once

#include <cctype>
#include <cstddef>
#include <string>

// A piece of a parameterised test's name made from a case's text: letters and digits kept,
// everything else (blanks, punctuation, letters outside ASCII) turned into "_", at most
// `limit` characters, so the test list reads "Lang0_1234_50_PLN_7" instead of a byte dump.
inline std::string testNamePart(const std::string &text, std::size_t limit = 40)
{
    std::string name;
    for (const char c : text) {
        if (name.size() >= limit)
            break;
        const auto u = static_cast<unsigned char>(c);
        name += u < 128 && std::isalnum(u) ? c : '_';
    }
    return name.empty() ? std::string("empty") : name;
}

// The case's place in its table and a readable piece: unique even when two cases read alike.
inline std::string testCaseName(std::size_t index, const std::string &text)
{
    return testNamePart(text) + "_" + std::to_string(index);
}
