// The platform's text store (internal view): texts by namespace, id and language, read
// by the event description provider and by the text service.
#pragma once
#include <string>
#include <string_view>

namespace zr::text {
// The text in `language`, else in "en"; false when neither exists.
bool find(std::string_view textNamespace, std::string_view id, std::string_view language, std::string& out);
}  // namespace zr::text
