/*
 * Finds element texts and strips tags with plain string searches; neither function keeps state,
 * and markup that is cut short ends the work without an error.
 */
#include "promotion/PromotionParse.h"

namespace promotion_text {

std::vector<std::string> elements(const std::string& text, const std::string& tag) {
    std::vector<std::string> found;
    const std::string opening = "<" + tag;
    const std::string closing = "</" + tag;
    size_t position = 0;
    while (true) {
        const size_t open = text.find(opening, position);
        if (open == std::string::npos) break;
        const size_t openEnd = text.find('>', open);
        if (openEnd == std::string::npos) break;
        const size_t close = text.find(closing, openEnd + 1);
        if (close == std::string::npos) break;
        found.push_back(text.substr(openEnd + 1, close - openEnd - 1));
        // The search resumes at the closing tag, whose slash keeps it from matching the opening
        // pattern again.
        position = close;
    }
    return found;
}

void stripTags(std::string& text) {
    size_t open;
    while ((open = text.find('<')) != std::string::npos) {
        const size_t close = text.find('>', open);
        if (close == std::string::npos) break;
        text.erase(open, close - open + 1);
    }
}

}  // namespace promotion_text
