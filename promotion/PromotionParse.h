// The tag-element text format of the promotion lists, free of any engine type (the fuzzer and the
// benchmark use it as it is).
#pragma once
#include <string>
#include <vector>

namespace promotion_text {

// Texts of the elements of `tag`, in order: from the ">" after "<" tag to the next "</" tag. Tag
// names match as prefixes; an opening without its ">" or closing ends the scan.
std::vector<std::string> elements(const std::string& text, const std::string& tag);
// Removes every run from "<" to the next ">" inclusive.
void stripTags(std::string& text);

}  // namespace promotion_text
