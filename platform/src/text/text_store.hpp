// The platform's text store (internal view): texts by namespace, id and language, read
// by the event description provider and by the text service.
#pragma once
#include <string>

namespace zr::text {
// The text in `language`, else in "en"; false when neither exists.
bool find(const std::string& textNamespace, const std::string& id, const std::string& language, std::string& out);
}  // namespace zr::text
