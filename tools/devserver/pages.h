#pragma once

#include <string_view>

// The page sources under pages/, embedded at build time.
namespace pages {
extern const std::string_view chatHtml;
extern const std::string_view chatJs;
extern const std::string_view chatCss;
extern const std::string_view serviceHtml;
extern const std::string_view sharedJs;
extern const std::string_view attendantHtml;
extern const std::string_view attendantJs;
extern const std::string_view attendantCss;
extern const std::string_view indexHtml;
extern const std::string_view fileIconSvg;
} // namespace pages
