// The element extraction behind Promotion::getData over any reply and any tag: no crash, and
// every element is a piece of the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "promotion/PromotionParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* kTags[] = {"name", "portrait", "landscape", "link", "image"};
    if (size == 0) return 0;
    // First byte: a fixed tag, or a tag of up to 15 bytes taken from the input.
    const uint8_t selector = data[0];
    std::string tag;
    size_t offset = 1;
    if (selector < 5 * 32) {
        tag = kTags[selector % 5];
    } else {
        const size_t length = std::min<size_t>(selector % 16, size - 1);
        tag.assign(reinterpret_cast<const char*>(data + 1), length);
        offset += length;
    }
    const std::string text(reinterpret_cast<const char*>(data + offset), size - offset);
    for (const auto& element : promotion_text::elements(text, tag))
        if (text.find(element) == std::string::npos) std::abort();
    std::string stripped = text;
    promotion_text::stripTags(stripped);
    if (stripped.size() > text.size()) std::abort();
    return 0;
}
